/*
 * Supplies the Qit type and new-entity definitions for the stage records; the records' attributes
 * are declared in the header.
 */
#include "AgentBase/StageRecords.h"

QIT_DEFINE_TYPE(Stage::AgentConfig, "Stage::AgentConfig")
QIT_DEFINE_NEW_ENTITY(Stage::AgentConfig)
QIT_DEFINE_TYPE(Stage::ProgressDir, "Stage::ProgressDir")
QIT_DEFINE_NEW_ENTITY(Stage::ProgressDir)
QIT_DEFINE_TYPE(Stage::Status, "Stage::Status")
QIT_DEFINE_NEW_ENTITY(Stage::Status)
QIT_DEFINE_TYPE(Stage::FatalError, "Stage::FatalError")
QIT_DEFINE_NEW_ENTITY(Stage::FatalError)
