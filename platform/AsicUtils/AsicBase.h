// The base of every entry view: AsicUtils::AsicBase and AsicUtils::SwitchAsicBase.
//
// An entry view is laid over a byte buffer that its caller owns (one table entry image or one register
// value) for one chip type and one layout variant. The base keeps what the view's constructor hands it,
// the buffer pointer, the chip type, the existing flag, the variant and the buffer length, and
// SwitchAsicBase adds the table mark (1 for a table view, 0 for a register view). The base never copies,
// clears, writes or frees the buffer; destroying a view leaves the buffer as it was.
//
// The virtual operations are, in slot order: destructor (two slots), getField64, setField64, fieldWidth,
// fieldOffset, width, entries, sdkDefinedId, compareTo, getSchanAddress. Views override all but
// sdkDefinedId and compareTo, whose base forms stop with the assertions "false" and "0".
#pragma once

#include "AsicUtils/AsicBuf.h"
#include "AsicUtils/AsicTypes.h"

namespace AsicUtils {

class AsicBase {
 public:
  // `reserved` is always 0 for the views of this system.
  AsicBase(ChipType_ chipType, U8* buf, U32 len, bool existing, U8 variant, int /*reserved*/)
      : buf_(buf),
        chipType_(static_cast<U8>(chipType)),
        existing_(existing),
        variant_(variant),
        len_(static_cast<U16>(len)) {}
  AsicBase(AsicBase const&) = default;
  AsicBase& operator=(AsicBase const&) = default;
  virtual ~AsicBase() = default;

  virtual U64 getField64(U32 fieldId) const = 0;
  virtual void setField64(U32 fieldId, U64 value) = 0;
  virtual U16 fieldWidth(U32 fieldId) const = 0;
  virtual U16 fieldOffset(U32 fieldId) const = 0;
  virtual U16 width() const = 0;
  virtual U32 entries() const = 0;
  virtual U32 sdkDefinedId() const;
  virtual int compareTo(void* other, U16 len) const;
  virtual bool getSchanAddress(U32& address, U8& accType, U8& dstBlk, U16 identifier, U32 tableEntry,
                               U16 arrayIndex) const = 0;

  U8* buf() const { return buf_; }
  U8 chipType() const { return chipType_; }
  bool existing() const { return existing_; }
  U8 variant() const { return variant_; }
  U16 len() const { return len_; }

 protected:
  U8* buf_;
  U8 chipType_;
  bool existing_;
  U8 variant_;
  U16 len_;
};

class SwitchAsicBase : public AsicBase {
 public:
  using AsicBase::AsicBase;
  // 1 for a table view, 0 for a register view.
  U8 table() const { return table_; }

 protected:
  void tableIs(U8 table) { table_ = table; }
  U8 table_ = 0;
};

}  // namespace AsicUtils
