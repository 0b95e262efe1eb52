#pragma once
// A message hook for tests: records every request and answers from a script.
// Installed for its lifetime; the previous hook comes back when it goes.
#include "framework/MessageHook.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A hook of the tests, installed for its lifetime; the previous hook comes
// back when it goes.
class HookDePrueba : public framework::MessageHook {
public:
    HookDePrueba() { previous_ = framework::setMessageHook(this); }
    ~HookDePrueba() override { framework::setMessageHook(previous_); }
    HookDePrueba(const HookDePrueba &) = delete;
    HookDePrueba &operator=(const HookDePrueba &) = delete;

private:
    framework::MessageHook *previous_ = nullptr;
};

class MessageRecorder : public HookDePrueba {
public:

    // Answers, used in order; when none is left, messages answer
    // defaultResult and inputs answer nothing.
    void answer(int modalResult) { results_.push_back(modalResult); }
    void answerInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
    int defaultResult = mb::IdOk;

    const std::vector<framework::MessageRequest> &messages() const { return messages_; }
    const std::vector<framework::InputRequest> &inputs() const { return inputRequests_; }
    const framework::MessageRequest &last() const { return messages_.back(); }
    bool empty() const { return messages_.empty() && inputRequests_.empty(); }
    void clear() {
        messages_.clear();
        inputRequests_.clear();
    }

    int showMessage(const framework::MessageRequest &request) override {
        messages_.push_back(request);
        if (results_.empty()) return defaultResult;
        int r = results_.front();
        results_.pop_front();
        return r;
    }
    std::optional<std::string> inputBox(const framework::InputRequest &request) override {
        inputRequests_.push_back(request);
        if (inputs_.empty()) return std::nullopt;
        auto r = std::move(inputs_.front());
        inputs_.pop_front();
        return r;
    }

private:
    std::deque<int> results_;
    std::deque<std::optional<std::string>> inputs_;
    std::vector<framework::MessageRequest> messages_;
    std::vector<framework::InputRequest> inputRequests_;
};

}  // namespace testsupport
