/*
 * Reads and builds the section names shared by the controllers file and the axis store. A name is
 * cut into blank-separated words, the first and third are matched against "controller" and "axis"
 * by SameName, and the numbers are read by WholeInteger, which shares one from_chars template with
 * WholeReal.
 */
#include "lib/initext/controller_sections.h"

#include <charconv>
#include <system_error>
#include <vector>

#include "lib/initext/ini_text.h"

namespace initext {

namespace {

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    while (!(s = Trim(s)).empty()) {
        const std::size_t end = s.find_first_of(" \t");
        words.push_back(s.substr(0, end));
        s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    }
    return words;
}

template <typename T>
std::optional<T> Whole(std::string_view s) {
    // from_chars takes no leading '+', so one is dropped here; "+-5" is refused rather than read
    // as -5, and a bare "+" fails below as empty.
    if (s.starts_with('+')) {
        s.remove_prefix(1);
        if (s.starts_with('-')) return std::nullopt;
    }
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<ControllerSection> ParseControllerSection(std::string_view name) {
    const std::vector<std::string_view> w = Words(name);
    // The count is checked before w[0] is read, so an empty name never indexes an empty vector.
    if ((w.size() != 2 && w.size() != 4) || !SameName(w[0], "controller")) return std::nullopt;
    const auto number = WholeInteger(w[1]);
    if (!number) return std::nullopt;
    ControllerSection section{*number, std::nullopt};
    if (w.size() == 4) {
        section.axis = WholeInteger(w[3]);
        if (!SameName(w[2], "axis") || !section.axis) return std::nullopt;
    }
    return section;
}

std::string ControllerSectionName(long controller, long axis) {
    return "controller " + std::to_string(controller) + " axis " + std::to_string(axis);
}

std::optional<double> WholeReal(std::string_view text) {
    return Whole<double>(text);
}

std::optional<long> WholeInteger(std::string_view text) {
    return Whole<long>(text);
}

}  // namespace initext
