// By-name access to the command-ring accelerator: its operations, called with argument lists.
#include "cmdring/KeldaL2CmdRing.h"
#include "schan/KeldaL2SchanReflect.h"

namespace KeldaL2 {

namespace {

using Qit::GenericIf;

template <class T>
T argAs(std::vector<GenericIf const*> const& args, std::size_t i, char const* param) {
  try {
    return args[i]->valueAs<T>();
  } catch (Qit::TypeException const&) {
    GenericIf::throwTypeException(param);
  }
}

// An object argument: an interface bound to a T, or a held counted pointer to one; anything else (a value
// of another type too) is the type error naming the parameter.
template <class T>
Qit::Ptr<T> tableArg(std::vector<GenericIf const*> const& args, std::size_t i, char const* param) {
  Qit::Ptr<T> t;
  try {
    t = Reflect::objectOf<T>(args[i], param);
  } catch (Qit::TypeException const&) {
    GenericIf::throwTypeException(param);
  }
  if (!t) GenericIf::throwTypeException(param);
  return t;
}

void notConst(bool isConst) {
  if (isConst) GenericIf::throwConstException("attempting to modify a const instance");
}

}  // namespace

Qit::Ptr<GenericIf> SchanAccelSm::qitReflectOp(GenericIf::AttributeOp const& op, GenericIf const* i,
                                               GenericIf const* v, bool c) {
  using namespace Reflect;
  switch (op.id - qitReflectFirst) {
    case 0:  // cmdRingMgr
      noIndex("cmdRingMgr", i);
      if (op.op != GenericIf::AttributeOp::read)
        GenericIf::throwOpNotSupportedException("cmdRingMgr", op.op, false);
      return cmdRingMgr_ ? Qit::genericIf(Qit::Ptr<L2CmdRingManager>(cmdRingMgr_), c) : nullptr;
    case 1: {  // createCmdRingStatusSm
      callArgs("createCmdRingStatusSm", op, i, v, {});
      notConst(c);
      return targetIf(createCmdRingStatusSm(), c);
    }
    case 2:
      callArgs("cmdRingSize", op, i, v, {});
      return Qit::genericIfValue(cmdRingSize(), c);
    case 3: {
      auto const a = callArgs("handleAttachedCoprocessor", op, i, v, {"copName"});
      notConst(c);
      handleAttachedCoprocessor(argAs<Qit::String8>(a, 0, "copName"));
      return nullptr;
    }
    case 4: {
      auto const a = callArgs("bulkDownload", op, i, v, {"moduleId", "tbl"});
      notConst(c);
      // Each argument read in order, so that the first mistyped one is the one named.
      std::uint32_t const moduleId = argAs<std::uint32_t>(a, 0, "moduleId");
      bulkDownload(moduleId, tableArg<KeldaCentral::HwTableBase>(a, 1, "tbl"));
      return nullptr;
    }
    case 5: {
      auto const a =
          callArgs("cmdForTableMultiChip", op, i, v, {"mask", "tbl", "entryId", "cmdsType", "traceLvl"});
      notConst(c);
      SchanAccel::Fapmask const mask(argAs<std::uint64_t>(a, 0, "mask"));
      auto const tbl = tableArg<KeldaCentral::HwTableBaseMultiChip>(a, 1, "tbl");
      std::uint32_t const entryId = argAs<std::uint32_t>(a, 2, "entryId");
      auto const cmdsType = KeldaCentral::CmdsType(argAs<std::uint32_t>(a, 3, "cmdsType"));
      std::uint32_t const traceLvl = argAs<std::uint32_t>(a, 4, "traceLvl");
      return targetIf(cmdForTableMultiChip(mask, tbl, entryId, cmdsType, traceLvl), c);
    }
    case 6: {
      auto const a = callArgs("cmdForTableSingleChip", op, i, v, {"tbl", "entryId", "cmdsType", "traceLvl"});
      notConst(c);
      auto const tbl = tableArg<KeldaCentral::HwTableBaseSingleChip>(a, 0, "tbl");
      std::uint32_t const entryId = argAs<std::uint32_t>(a, 1, "entryId");
      auto const cmdsType = KeldaCentral::CmdsType(argAs<std::uint32_t>(a, 2, "cmdsType"));
      std::uint32_t const traceLvl = argAs<std::uint32_t>(a, 3, "traceLvl");
      return targetIf(cmdForTableSingleChip(tbl, entryId, cmdsType, traceLvl), c);
    }
    case 7: {
      auto const a = callArgs("programSingleChipTable", op, i, v, {"tbl", "entryId"});
      notConst(c);
      auto const tbl = tableArg<KeldaCentral::HwTableBaseSingleChip>(a, 0, "tbl");
      programSingleChipTable(tbl, argAs<std::uint32_t>(a, 1, "entryId"));
      return nullptr;
    }
    case 8: {
      // By name only the registers attach programs can be written (programReg32ByName).
      auto const a = callArgs("programReg32", op, i, v, {"param"});
      notConst(c);
      programReg32ByName(argAs<RegWriteParam>(a, 0, "param"));
      return nullptr;
    }
    case 9:
    case 10:
    case 11:
    case 14:
    case 15: {
      static char const* const names[] = {"programVfi", "programEgrVfi", "programSourceVp", "",
                                          "",           "programIvtap",  "programEvtap"};
      std::size_t const k = static_cast<std::size_t>(op.id - qitReflectFirst - 9);
      auto const a = callArgs(names[k], op, i, v, {"entryId"});
      notConst(c);
      std::uint32_t const entryId = argAs<std::uint32_t>(a, 0, "entryId");
      switch (k) {
        case 0:
          programVfi(entryId);
          break;
        case 1:
          programEgrVfi(entryId);
          break;
        case 2:
          programSourceVp(entryId);
          break;
        case 5:
          programIvtap(entryId);
          break;
        default:
          programEvtap(entryId);
          break;
      }
      return nullptr;
    }
    case 12:
    case 13: {
      char const* const name = op.id - qitReflectFirst == 12 ? "programVlanXlate" : "programEgrVlanXlate";
      auto const a = callArgs(name, op, i, v, {"moduleId", "entryId", "cmdsType"});
      notConst(c);
      std::uint32_t const moduleId = argAs<std::uint32_t>(a, 0, "moduleId");
      std::uint32_t const entryId = argAs<std::uint32_t>(a, 1, "entryId");
      auto const t = KeldaCentral::CmdsType(argAs<std::uint32_t>(a, 2, "cmdsType"));
      if (op.id - qitReflectFirst == 12) {
        programVlanXlate(moduleId, entryId, t);
      } else {
        programEgrVlanXlate(moduleId, entryId, t);
      }
      return nullptr;
    }
    case 16:
      callArgs("doCleanup", op, i, v, {});
      notConst(c);
      doCleanup();
      return nullptr;
    default:
      return parentOp<KeldaCentral::SchanAccelSmBaseBcast>(this, op, i, v, c);
  }
}

Qit::Ptr<GenericIf> CmdRingStatusSm::qitReflectOp(GenericIf::AttributeOp const& op, GenericIf const* i,
                                                  GenericIf const* v, bool c) {
  using namespace Reflect;
  auto batch = [](std::vector<GenericIf const*> const& a) {
    return tableArg<SchanAccel::SchanCmds>(a, 0, "cmds");
  };
  switch (op.id - qitReflectFirst) {
    case 0:  // schanAccelSm
      noIndex("schanAccelSm", i);
      if (op.op != GenericIf::AttributeOp::read)
        GenericIf::throwOpNotSupportedException("schanAccelSm", op.op, false);
      return schanAccelSm_ ? Qit::genericIf(Qit::Ptr<SchanAccelSm>(schanAccelSm_), c) : nullptr;
    case 1: {
      auto const a = callArgs("cmdRingStatusResponse", op, i, v, {"cmds"});
      notConst(c);
      cmdRingStatusResponse(batch(a));
      return nullptr;
    }
    case 2: {
      auto const a = callArgs("handleCmdRingMultiChipStatusResponse", op, i, v, {"cmds"});
      notConst(c);
      handleCmdRingMultiChipStatusResponse(batch(a));
      return nullptr;
    }
    case 3: {
      auto const a = callArgs("handleCmdRingSingleChipStatusResponse", op, i, v, {"cmds"});
      notConst(c);
      return Qit::genericIfValue(handleCmdRingSingleChipStatusResponse(batch(a)), c);
    }
    case 4: {
      auto const a = callArgs("handleCmdRingBulkStatusResponse", op, i, v, {"cmds"});
      notConst(c);
      handleCmdRingBulkStatusResponse(batch(a));
      return nullptr;
    }
    case 5: {
      auto const a = callArgs("updateCmdRingStats", op, i, v, {"cmdsType", "result"});
      notConst(c);
      // Read in order, so that the first mistyped argument is the one named.
      auto const cmdsType = KeldaCentral::CmdsType(argAs<std::uint32_t>(a, 0, "cmdsType"));
      auto const result = argAs<KeldaCentral::EntryHdrResultType>(a, 1, "result");
      updateCmdRingStats(cmdsType, result);
      return nullptr;
    }
    default:
      return parentOp<KeldaCentral::CmdRingStatusSmBase>(this, op, i, v, c);
  }
}

}  // namespace KeldaL2
