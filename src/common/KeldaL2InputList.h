// One list of named inputs or fields, written once and read in many ways: the record that holds them, the
// parameters of the operations that take them, the arguments those pass on, and the argument names and
// types of the same operations by name.
//
// A list is a macro `LIST(FIRST, NEXT)` that writes `FIRST(type, name)` for its first entry and
// `NEXT(type, name)` for each later one, types fully qualified (the by-name list is read in other
// namespaces); `NEXT` is the form that begins with the separating comma, so a list that follows other
// parameters is read with `NEXT` for both. An entry may carry a third column, its default in the record
// (`NEXT(bool, lag, false)`); without one the member is value-initialized.
#pragma once

#define KELDAL2_INPUT_MEMBER_(T, n, ...) T n{__VA_ARGS__};
#define KELDAL2_INPUT_PARAM_(T, n, ...) T const& n
#define KELDAL2_INPUT_NEXT_PARAM_(T, n, ...) , T const& n
#define KELDAL2_INPUT_NAME_(T, n, ...) n
#define KELDAL2_INPUT_NEXT_NAME_(T, n, ...) , n
#define KELDAL2_INPUT_TEXT_(T, n, ...) #n
#define KELDAL2_INPUT_NEXT_TEXT_(T, n, ...) , #n
#define KELDAL2_INPUT_TYPE_(T, n, ...) T
#define KELDAL2_INPUT_NEXT_TYPE_(T, n, ...) , T

// The record's members, each with its default or value-initialized.
#define KELDAL2_INPUT_MEMBERS(LIST) LIST(KELDAL2_INPUT_MEMBER_, KELDAL2_INPUT_MEMBER_)
// An operation's parameters, each taken by reference to const.
#define KELDAL2_INPUT_PARAMS(LIST) LIST(KELDAL2_INPUT_PARAM_, KELDAL2_INPUT_NEXT_PARAM_)
// The parameters' names in order, to pass them on or to brace the record.
#define KELDAL2_INPUT_NAMES(LIST) LIST(KELDAL2_INPUT_NAME_, KELDAL2_INPUT_NEXT_NAME_)
// The parameter names as texts and the types, each list on its own.
#define KELDAL2_INPUT_TEXTS(LIST) LIST(KELDAL2_INPUT_TEXT_, KELDAL2_INPUT_NEXT_TEXT_)
#define KELDAL2_INPUT_TYPES(LIST) LIST(KELDAL2_INPUT_TYPE_, KELDAL2_INPUT_NEXT_TYPE_)
// The same three after other parameters, each entry with its leading comma.
#define KELDAL2_INPUT_MORE_PARAMS(LIST) LIST(KELDAL2_INPUT_NEXT_PARAM_, KELDAL2_INPUT_NEXT_PARAM_)
#define KELDAL2_INPUT_MORE_TEXTS(LIST) LIST(KELDAL2_INPUT_NEXT_TEXT_, KELDAL2_INPUT_NEXT_TEXT_)
#define KELDAL2_INPUT_MORE_TYPES(LIST) LIST(KELDAL2_INPUT_NEXT_TYPE_, KELDAL2_INPUT_NEXT_TYPE_)
// A by-name operation's parameter names and types: `A(NAMED_OP, x, X, KELDAL2_NAMED_INPUTS(LIST))`.
#define KELDAL2_NAMED_INPUTS(LIST) (KELDAL2_INPUT_TEXTS(LIST)), KELDAL2_INPUT_TYPES(LIST)
