#include "lib/plondu/axis_store.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "lib/ketrix/simulator_parameters.h"

namespace {

std::string g_storeOverride;
std::string g_storePath;

std::string DefaultStorePath() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/doz/axes.ini";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/doz/axes.ini";
    return "axes.ini";
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

template <typename T>
std::optional<T> Number(std::string_view s) {
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// One "[controller N axis M]" section as read: its lines as written, and whether every one of
// them made sense.
struct Section {
    long controller = 0;
    long axis = 0;
    std::vector<std::string> lines;
    std::map<std::string, double, std::less<>> values;
    bool damaged = false;
};

struct Store {
    bool exists = false;
    bool damaged = false;  // lines outside any section that are not comments
    std::vector<Section> sections;
};

std::optional<std::pair<long, long>> SectionName(std::string_view line) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    std::istringstream words{std::string(line.substr(1, line.size() - 2))};
    std::string w1, w2, w3, w4, extra;
    if (!(words >> w1 >> w2 >> w3 >> w4) || words >> extra) return std::nullopt;
    const auto n = Number<long>(w2);
    const auto a = Number<long>(w4);
    if (w1 != "controller" || w3 != "axis" || !n || !a) return std::nullopt;
    return std::pair{*n, *a};
}

Store ReadStore(const std::string& path) {
    Store store;
    std::ifstream file(path, std::ios::binary);
    if (!file) return store;
    store.exists = true;
    Section* current = nullptr;
    std::string raw;
    while (std::getline(file, raw)) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') {
            if (current) current->lines.push_back(raw);
            continue;
        }
        if (line.front() == '[') {
            if (const auto name = SectionName(line)) {
                store.sections.push_back(Section{name->first, name->second, {raw}, {}, false});
                current = &store.sections.back();
            } else {
                store.damaged = true;
                current = nullptr;
            }
            continue;
        }
        if (!current) {
            store.damaged = true;
            continue;
        }
        current->lines.push_back(raw);
        const auto equals = line.find('=');
        const auto value = equals == std::string_view::npos
                               ? std::nullopt
                               : Number<double>(Trim(line.substr(equals + 1)));
        if (!value) {
            current->damaged = true;
            continue;
        }
        current->values.insert_or_assign(std::string(Trim(line.substr(0, equals))), *value);
    }
    return store;
}

// The controller's axis count, from the motion library's list.
std::int16_t AxisCount(std::int16_t number) {
    const std::int16_t count = KetrixControllerCount();
    for (std::int16_t i = 0; i < count; ++i) {
        KtxControllerInfo info{};
        if (KetrixControllerAt(i, &info) == 0 && info.number == number) return info.axisCount;
    }
    return 0;
}

std::string Format(double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool WriteWhole(const std::string& path, const std::string& text) {
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

}  // namespace

void PlonduSetAxisStorePath(const char* path) {
    g_storeOverride = path ? path : "";
    g_storePath.clear();
}

const char* PlonduAxisStorePath() {
    if (g_storePath.empty())
        g_storePath = g_storeOverride.empty() ? DefaultStorePath() : g_storeOverride;
    return g_storePath.c_str();
}

std::int16_t PlonduSaveAllAxes(std::int16_t handle) {
    const std::int16_t number = KetrixControllerNumber(handle);
    if (number < 0) return number;
    const std::int16_t axes = AxisCount(number);

    // Read every axis first, so a failing read leaves the store as it was.
    std::string fresh;
    for (std::int16_t axis = 1; axis <= axes; ++axis) {
        KtxAxisParameters p{};
        if (const std::int16_t code = KetrixGetAxisParameters(handle, axis, &p)) return code;
        fresh += "[controller " + std::to_string(number) + " axis " + std::to_string(axis) + "]\n";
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
    return WriteWhole(path, text) ? 0 : PLONDU_ERR_WRITE_FAILED;
}

std::int16_t PlonduInitAllAxes(std::int16_t handle) {
    const std::int16_t number = KetrixControllerNumber(handle);
    if (number < 0) return number;
    const std::int16_t axes = AxisCount(number);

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
            const auto it = s.values.find(KetrixAxisParameterName(i));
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
    for (std::int16_t axis = 1; axis <= axes; ++axis) {
        const auto& p = loaded[static_cast<std::size_t>(axis - 1)];
        if (const std::int16_t code = KetrixSetAxisParameters(handle, axis, &*p)) return code;
    }
    return 0;
}

std::int16_t PlonduListControllers(PlonduControllerEntry* entries, std::int16_t capacity) {
    const std::int16_t count = KetrixControllerCount();
    for (std::int16_t i = 0; i < count && i < capacity && entries; ++i) {
        KtxControllerInfo info{};
        PlonduControllerEntry& e = entries[i];
        if (KetrixControllerAt(i, &info) != 0) {
            e.number = -1;
            e.text[0] = '\0';
            continue;
        }
        e.number = info.number;
        std::snprintf(e.text, sizeof e.text, "%d: %s, %d %s", info.number, info.model,
                      info.axisCount, info.axisCount == 1 ? "axis" : "axes");
    }
    return count;
}
