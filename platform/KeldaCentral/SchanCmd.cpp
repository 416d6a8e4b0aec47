/*
 * Turns a ring error or an answer header into the command's recorded state, going through the
 * virtual setters so that overrides see each change.
 */
#include "KeldaCentral/SchanCmd.h"

#include "SchanAccel/SchanMsgHeader.h"

namespace KeldaCentral {

void SchanCmd::handleError(SchanAccel::AccelErrorState const&, Qit::Ptr<SchanAccel::SchanCmds> const&) {
  errorIs(true);
}

bool SchanCmd::ackIs(std::uint32_t word, std::uint32_t ackOpcode) {
  responseReceivedIs(true);
  opcodeIs(static_cast<std::uint8_t>(SchanAccel::schanOpcode(word)));
  ebitIs(static_cast<std::uint8_t>(SchanAccel::schanEbit(word)));
  ecodeIs(static_cast<std::uint8_t>(SchanAccel::schanEcode(word)));
  bool const good = SchanAccel::schanOpcode(word) == ackOpcode && SchanAccel::schanEbit(word) == 0;
  // The flag is only raised here, so an error recorded earlier survives a good answer.
  if (!good) errorIs(true);
  return good;
}

}  // namespace KeldaCentral
