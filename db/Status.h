#pragma once
// Internal: a status vector for one call into the client library, turned into
// db::Error when the call failed. Not part of the layer's interface.
#include "db/Error.h"

#include <firebird/Interface.h>

namespace db::detail {

class Status {
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &wrapper_; }
    Firebird::CheckStatusWrapper *get() { return &wrapper_; }
    bool failed() const;
    // Throws the failure as Error; context (may be empty) goes before the engine's text.
    void check(const std::string &context = {});
    Error error(const std::string &context = {}) const;

private:
    Firebird::IStatus *status_;
    Firebird::CheckStatusWrapper wrapper_;
};

// The error of a status vector, with every engine code it holds.
Error errorFromVector(const intptr_t *vector, const std::string &context);

}  // namespace db::detail
