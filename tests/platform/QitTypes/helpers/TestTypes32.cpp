// Only type names, for reading a 32-bit ELF file's ".qit.type" section.
#include "Qit/TypeSection.h"

QIT_TYPE_SECTION_NAME("Narrow::First")
QIT_TYPE_SECTION_NAME("Narrow::SecondTypeWithALongerNameThanSixteen")
