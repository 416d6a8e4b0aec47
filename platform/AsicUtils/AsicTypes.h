// Fixed-width names of the host's chip libraries.
//
// U8 ... U64 and S8 ... S64 are the host's fixed-width integers; ChipType_ holds a chip type number
// (0 to 4 on the supported chips, see KeldaCentral::getChipType). Other stand-ins may declare the same
// names: each is an alias of the same standard type, which C++ allows to be declared more than once.
#pragma once

#include <cstdint>

typedef std::uint8_t U8;
typedef std::uint16_t U16;
typedef std::uint32_t U32;
typedef std::uint64_t U64;
typedef std::int8_t S8;
typedef std::int16_t S16;
typedef std::int32_t S32;
typedef std::int64_t S64;

typedef U32 ChipType_;
