// The ELF section ".qit.type" of a library: the qualified names of the framework types it defines, one
// NUL-terminated name each (Qit/ElfTypeReader.h reads them back). QIT_TYPE_SECTION_NAME("KeldaL2::Foo")
// puts one name there; the type records of Qit/QitType.h do it for every type they register.
#pragma once

#define QIT_CAT2_(a, b) a##b
#define QIT_CAT_(a, b) QIT_CAT2_(a, b)

#define QIT_TYPE_SECTION_NAME(text)                                                                     \
  namespace {                                                                                           \
  [[gnu::section(".qit.type"), gnu::used]] char const QIT_CAT_(qitTypeSectionName_, __LINE__)[] = text; \
  }
