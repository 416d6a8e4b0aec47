// Reads the framework type names a shared library lists in its ELF section ".qit.type".
//
// The host harness reads a plug-in's types from its file before loading it. The section holds one
// NUL-terminated qualified name per type ("KeldaL2::KeldaL2Agent"); empty strings (alignment padding
// between names) are skipped. Both ELF classes (32- and 64-bit) and both byte orders are read; the
// file is checked as it is read, and a file that is not a well-formed ELF file raises
// Qit::Exception "<path>: <what is wrong>". A file without the section lists no types.
#pragma once

#include <string>
#include <vector>

namespace Qit {

std::vector<std::string> elfQitTypeNames(std::string const& path);
// The same for an image already in memory (`what` names it in errors).
std::vector<std::string> elfQitTypeNames(std::vector<unsigned char> const& image, std::string const& what);

}  // namespace Qit
