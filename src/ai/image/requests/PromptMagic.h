// AI Magic: the idea typed in the prompt view goes to the callable
// "get_prompt_magic", which answers a fuller prompt. A short idea or the
// placeholder gets the explanation alert instead; a long one is cut.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PromptMagic {
public:
    static constexpr const char* alertTitle = "AI Magic";
    static constexpr const char* alertMessage =
        "Enter a simple prompt or idea and let Kestrune write a great prompt for you!";
    // An idea longer than this is cut to one character less.
    static constexpr int maximumIdeaLength = 500;

    PromptMagic();
    ~PromptMagic();
    PromptMagic(const PromptMagic&) = delete;
    PromptMagic& operator=(const PromptMagic&) = delete;

    // The idea to send for the prompt view's text, or none when the
    // explanation alert is due (2 characters or fewer, or the placeholder).
    // Characters are counted as the user sees them.
    static std::optional<QString> ideaToSend(const QString& text, const QString& placeholder);

    // Asks for a prompt; the completion gets the rewritten prompt, or none on
    // a failure or a reply without a text. Completions of this object run on
    // the main thread, each request's once, and never after it is destroyed.
    using Completion = std::function<void(const std::optional<QString>& prompt)>;
    void requestPromptMagic(const QString& idea, Completion completion);

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
