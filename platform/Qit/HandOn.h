// An operation reachable by name that answers with an interface of its own: an object whose static type
// cannot reach it by name (a pointer to an interface class, a reactor of a framework record) is handed to
// the caller through the interface the operation builds, as it is, not wrapped again as a value.
//
// Include it in the header of a type whose OPERATION or NAMED_OP returns a Qit::Ptr<Qit::GenericIf>: the
// by-name machinery wraps every result with an unqualified wrap(result, isConst), and this overload is the
// one found for an interface.
#pragma once

#include "Qit/GenericIf.h"

namespace Qit {

inline Ptr<GenericIf> wrap(Ptr<GenericIf> const& handed, bool) { return handed; }

}  // namespace Qit
