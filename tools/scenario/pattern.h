// The text of a trace check: literal text with `{{regex}}` wildcards, as FileCheck writes them.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace scenario {

class Pattern {
  public:
    // Compiles `text`. On a malformed one (an empty text, `{{` without `}}`, an empty or invalid
    // regex) returns nothing and sets `error`.
    static std::optional<Pattern> Compile(const std::string& text, std::string& error);

    enum class Outcome { Found, NotFound, TooComplex };
    // Looks for the first match in `subject[from, to)`; on Found sets [begin, end) to it. A regex
    // that needs more than a fixed budget of steps gives TooComplex rather than running on.
    Outcome Find(const std::string& subject, std::size_t from, std::size_t to, std::size_t& begin,
                 std::size_t& end) const;

    const std::string& Text() const { return text_; }

  private:
    struct Compiled;
    std::string text_;
    std::shared_ptr<const Compiled> compiled_;
};

}  // namespace scenario
