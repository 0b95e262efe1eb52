#pragma once
// An error whose message box was already shown to the user. The operation
// that showed it throws this so that the failure still reaches the caller
// (a document's save fails too); catchers up the chain that show errors let
// the operation fail without showing a second box.
#include <stdexcept>
#include <string>

struct EErrorMostrado : std::runtime_error {
    explicit EErrorMostrado(const std::string &message) : std::runtime_error(message) {}
};
