// The optional-argument kind of the value device (Qit/Value.h), beside the kinds of Qit/ValueKinds.h.
//
//   A(OPTARG, x, X, Type, default...) a constructor argument that a list may leave out: the list
//                                   constructor of the type record takes the attributes before it and
//                                   leaves it (and every OPTARG after it) at its default when the list
//                                   ends first. Give it only to trailing attributes. In every other
//                                   respect (reader, setter, store, text, comparison, hash, by name) a
//                                   SCALAR.
//
// Include it beside Qit/Value.h in a header that declares such a type.
#pragma once

#include "Qit/Value.h"

#define QIT_VACC_OPTARG(...) QIT_VACC_SCALAR(__VA_ARGS__)
#define QIT_VROP_OPTARG(...) QIT_VROP_SCALAR(__VA_ARGS__)
#define QIT_VSTORE_OPTARG(...) QIT_VSTORE_SCALAR(__VA_ARGS__)
#define QIT_VPARAM_OPTARG(...) QIT_VPARAM_SCALAR(__VA_ARGS__)
#define QIT_VASSIGN_OPTARG(...) QIT_VASSIGN_SCALAR(__VA_ARGS__)
#define QIT_VSTREP_OPTARG(...) QIT_VSTREP_SCALAR(__VA_ARGS__)
#define QIT_VPARSE_OPTARG(...) QIT_VPARSE_SCALAR(__VA_ARGS__)
#define QIT_VEQ_OPTARG(...) QIT_VEQ_SCALAR(__VA_ARGS__)
#define QIT_VCMP_OPTARG(...) QIT_VCMP_SCALAR(__VA_ARGS__)
#define QIT_VHASH_OPTARG(...) QIT_VHASH_SCALAR(__VA_ARGS__)
#define QIT_VARGID_OPTARG(...) QIT_VARGID_SCALAR(__VA_ARGS__)
#define QIT_VLARG_OPTARG(name, Name, Type, ...) \
  if (qitA.size() > ArgId::name) qitV.name##_ = qitA.template at<Type>(ArgId::name, #name);
#define QIT_VBARE_OPTARG(...)
#define QIT_VPARSEBARE_OPTARG(...)
