// One list of a helper's inputs, written once and read four ways: the record of what the helper was made
// with, the parameters of its accessors, the arguments they pass on, and the argument names and types of
// the same accessors by name.
//
// A list is a macro `LIST(FIRST, NEXT)` that writes `FIRST(type, name)` for its first input and
// `NEXT(type, name)` for each later one, types fully qualified (the by-name list is read in other
// namespaces); `NEXT` is the form that begins with the separating comma.
#pragma once

#define KELDAL2_INPUT_MEMBER_(T, n) T n{};
#define KELDAL2_INPUT_PARAM_(T, n) T const& n
#define KELDAL2_INPUT_NEXT_PARAM_(T, n) , T const& n
#define KELDAL2_INPUT_NAME_(T, n) n
#define KELDAL2_INPUT_NEXT_NAME_(T, n) , n
#define KELDAL2_INPUT_TEXT_(T, n) #n
#define KELDAL2_INPUT_NEXT_TEXT_(T, n) , #n
#define KELDAL2_INPUT_TYPE_(T, n) T
#define KELDAL2_INPUT_NEXT_TYPE_(T, n) , T

// The record's members, each value-initialized.
#define KELDAL2_INPUT_MEMBERS(LIST) LIST(KELDAL2_INPUT_MEMBER_, KELDAL2_INPUT_MEMBER_)
// An accessor's parameters, each taken by reference to const.
#define KELDAL2_INPUT_PARAMS(LIST) LIST(KELDAL2_INPUT_PARAM_, KELDAL2_INPUT_NEXT_PARAM_)
// The parameters' names in order, to pass them on or to brace the record.
#define KELDAL2_INPUT_NAMES(LIST) LIST(KELDAL2_INPUT_NAME_, KELDAL2_INPUT_NEXT_NAME_)
// A by-name operation's parameter names and types: `A(NAMED_OP, x, X, KELDAL2_NAMED_INPUTS(LIST))`.
#define KELDAL2_NAMED_INPUTS(LIST) \
  (LIST(KELDAL2_INPUT_TEXT_, KELDAL2_INPUT_NEXT_TEXT_)), LIST(KELDAL2_INPUT_TYPE_, KELDAL2_INPUT_NEXT_TYPE_)
