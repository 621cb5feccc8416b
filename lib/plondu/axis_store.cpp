#include "lib/plondu/axis_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "lib/initext/atomic_file.h"
#include "lib/initext/controller_sections.h"
#include "lib/initext/ini_text.h"
#include "lib/initext/user_config.h"
#include "lib/ketrix/api/axis_parameters.h"
#include "lib/plondu/plondu.h"

namespace {

std::string g_storeOverride;
std::string g_storePath;

// The writer ends every store with this line; a store without it was cut short.
constexpr std::string_view kEndMarker = "# end of the axis store";

// One "[controller N axis M]" section as read: its lines as written, and whether every one of
// them made sense.
struct Section {
    long controller = 0;
    long axis = 0;
    std::vector<std::string> lines;
    std::map<std::string, double, std::less<>> values;  // by lower-case key; the first counts
    bool damaged = false;
};

struct Store {
    bool exists = false;
    bool damaged = false;  // cut short, or a line outside any section that is not a comment
    std::vector<Section> sections;
};

Store ReadStore(const std::string& path) {
    Store store;
    std::ifstream file(path, std::ios::binary);
    if (!file) return store;
    store.exists = true;
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();

    Section* current = nullptr;
    bool ended = false;  // the last line that is not blank is the end marker
    for (const initext::Line& line : initext::Split(text)) {
        const std::string raw(text, line.begin, line.end - line.begin);
        if (line.kind != initext::LineKind::Blank) {
            ended =
                line.kind == initext::LineKind::Comment && initext::Trim(line.text) == kEndMarker;
        }
        switch (line.kind) {
            case initext::LineKind::Blank:
            case initext::LineKind::Comment:
                if (current && !ended) current->lines.push_back(raw);  // the marker is rewritten
                break;
            case initext::LineKind::Section:
            case initext::LineKind::BadSection: {
                const auto name = line.kind == initext::LineKind::Section
                                      ? initext::ParseControllerSection(line.name)
                                      : std::nullopt;
                if (name && name->axis) {
                    store.sections.push_back(
                        Section{name->controller, *name->axis, {raw}, {}, false});
                    current = &store.sections.back();
                } else {
                    store.damaged = true;
                    current = nullptr;
                }
                break;
            }
            case initext::LineKind::Bad:
            case initext::LineKind::Key: {
                if (!current) {
                    store.damaged = true;
                    break;
                }
                current->lines.push_back(raw);
                const auto value = line.kind == initext::LineKind::Key
                                       ? initext::WholeReal(line.value)
                                       : std::nullopt;
                if (!value) {
                    current->damaged = true;
                    break;
                }
                current->values.try_emplace(initext::FoldedName(line.name), *value);
                break;
            }
        }
    }
    if (!ended) store.damaged = true;
    return store;
}

// The controller number behind `handle` and its axis count, through the bound motion library;
// false with the library's code in `code` when it cannot tell.
bool Identify(std::int16_t handle, std::int16_t& number, std::int16_t& axes, std::int16_t& code) {
    const KtxApi* ktx = PlonduMotionLibrary();
    if (ktx == nullptr) {
        code = KTX_ERR_DRIVER_NOT_LOADED;
        return false;
    }
    number = ktx->ControllerNumber(handle);
    if (number < 0) {
        code = number;
        return false;
    }
    unsigned char record[KTX_CONFIG_RECORD_SIZE] = {};
    code = ktx->GetConfiguration(handle, record);
    if (code != 0) return false;
    std::memcpy(&axes, record + KTX_CONFIG_AXIS_COUNT_OFFSET, sizeof axes);
    // More axes than a controller can have is a broken driver: say so rather than store none of
    // them and answer success.
    if (axes < 0 || axes > KTX_MAX_AXES) {
        code = PLONDU_ERR_BAD_AXIS_COUNT;
        return false;
    }
    return true;
}

std::string Format(double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string g_writeError;  // why the last save could not write the store; "" when it could

// Replaces the file whole (initext::ReplaceFileText), making its folder first when there is none:
// the first save goes into a configuration folder that may not exist yet.
bool WriteWhole(const std::string& path, const std::string& text) {
    const std::filesystem::path target(path);
    std::error_code ignored;  // a folder that cannot be made fails the write, which says why
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ignored);
    g_writeError = initext::ReplaceFileText(path, text);
    return g_writeError.empty();
}

}  // namespace

void PlonduSetAxisStorePath(const char* path) {
    g_storeOverride = path ? path : "";
    g_storePath.clear();
}

const char* PlonduStoreWriteError() {
    return g_writeError.c_str();
}

const char* PlonduAxisStorePath() {
    if (g_storePath.empty())
        g_storePath =
            g_storeOverride.empty() ? initext::UserConfigPath("axes.ini") : g_storeOverride;
    return g_storePath.c_str();
}

std::int16_t PlonduSaveAllAxes(std::int16_t handle) {
    std::int16_t number = 0, axes = 0, code = 0;
    g_writeError.clear();
    if (!Identify(handle, number, axes, code)) return code;

    // Read every axis first, so a failing read leaves the store as it was.
    std::string fresh;
    for (int axis = 1; axis <= axes; ++axis) {
        KtxAxisParameters p{};
        if (const std::int16_t failed = PlonduMotionLibrary()->GetAxisParameters(
                handle, static_cast<std::int16_t>(axis), &p))
            return failed;
        fresh +=
            "[" + initext::ControllerSectionName(number, static_cast<std::int16_t>(axis)) + "]\n";
        for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
            fresh += std::string(KetrixAxisParameterName(i)) + " = " +
                     Format(*KetrixAxisParameterField(&p, i)) + "\n";
        }
    }

    const std::string path = PlonduAxisStorePath();
    std::string text = "# Doz axis store: controller parameters of every axis, by controller.\n";
    for (const Section& s : ReadStore(path).sections) {
        if (s.controller == number) continue;
        for (const auto& line : s.lines) text += line + "\n";
    }
    text += fresh;
    text += std::string(kEndMarker) + "\n";
    return WriteWhole(path, text) ? 0 : PLONDU_ERR_WRITE_FAILED;
}

std::int16_t PlonduInitAllAxes(std::int16_t handle) {
    std::int16_t number = 0, axes = 0, code = 0;
    if (!Identify(handle, number, axes, code)) return code;

    const Store store = ReadStore(PlonduAxisStorePath());
    if (!store.exists) return PLONDU_ERR_NO_STORE;
    if (store.damaged) return PLONDU_ERR_DAMAGED_STORE;

    std::vector<std::optional<KtxAxisParameters>> loaded(static_cast<std::size_t>(axes));
    bool any = false;
    for (const Section& s : store.sections) {
        if (s.controller != number) continue;
        any = true;
        if (s.damaged || s.axis < 1 || s.axis > axes) return PLONDU_ERR_DAMAGED_STORE;
        KtxAxisParameters p{};
        for (int i = 0; i < KTX_AXIS_PARAMETER_COUNT; ++i) {
            const auto it = s.values.find(initext::FoldedName(KetrixAxisParameterName(i)));
            if (it == s.values.end()) return PLONDU_ERR_DAMAGED_STORE;
            *KetrixAxisParameterField(&p, i) = it->second;
        }
        if (!KetrixValidAxisParameters(&p)) return PLONDU_ERR_DAMAGED_STORE;
        loaded[static_cast<std::size_t>(s.axis - 1)] = p;
    }
    if (!any) return PLONDU_ERR_NOT_SAVED;
    for (const auto& p : loaded) {
        if (!p) return PLONDU_ERR_DAMAGED_STORE;
    }
    for (int axis = 1; axis <= axes; ++axis) {
        const auto& p = loaded[static_cast<std::size_t>(axis - 1)];
        if (const std::int16_t failed = PlonduMotionLibrary()->SetAxisParameters(
                handle, static_cast<std::int16_t>(axis), &*p))
            return failed;
    }
    return 0;
}

std::int16_t PlonduListControllers(PlonduControllerEntry* entries, std::int16_t capacity) {
    const KtxApi* ktx = PlonduMotionLibrary();
    if (ktx == nullptr) return 0;
    const std::int16_t count = std::max<std::int16_t>(ktx->ControllerCount(), 0);
    for (std::int16_t i = 0; i < count && i < capacity && entries; ++i) {
        KtxControllerInfo info{};
        PlonduControllerEntry& e = entries[i];
        if (ktx->ControllerAt(i, &info) != 0) {
            e.number = -1;
            e.text[0] = '\0';
            continue;
        }
        e.number = info.number;
        info.model[sizeof info.model - 1] = '\0';
        std::snprintf(e.text, sizeof e.text, "%d: %s, %d %s", info.number, info.model,
                      info.axisCount, info.axisCount == 1 ? "axis" : "axes");
    }
    return count;
}
