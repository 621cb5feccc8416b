// The state fields: what of the program state a script may set, and what a dump shows.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/program_state.h"
#include "platform/trace_text.h"
#include "tools/scenario/runner_internal.h"

namespace scenario::detail {

namespace {

// One field: its name as a script writes it (xAxis.deadBand), how a dump reads it and how `set`
// sets it.
struct Field {
    // The name a script's `set` and a state dump use; no two fields share a name, so a lookup
    // finds at most one.
    std::string name;
    // Reads the field's value when called, not when the table is built.
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};

// Wraps an integral field: a dump prints it through long long, so any integral T shows as a signed
// decimal number.
template <typename T>
Field IntField(const std::string& name, T* field) {
    return {name, [field] { return std::to_string(static_cast<long long>(*field)); },
            [field](const std::string& w) { *field = NumberAs<T>(w); }};
}

Field RealField(const std::string& name, double* field) {
    return {name, [field] { return trace_text::Real(*field); },
            [field](const std::string& w) { *field = Real(w); }};
}

// The twelve settings of one axis, each named as the prefix, a dot and the member.
std::vector<Field> AxisFields(const std::string& prefix, AxisSettings* a) {
    return {IntField(prefix + ".axis", &a->axis),
            IntField(prefix + ".display", &a->display),
            RealField(prefix + ".fastSpeed", &a->fastSpeed),
            RealField(prefix + ".slowSpeed", &a->slowSpeed),
            RealField(prefix + ".maxTravel", &a->maxTravel),
            RealField(prefix + ".minTravel", &a->minTravel),
            RealField(prefix + ".position", &a->position),
            IntField(prefix + ".zero", &a->zero),
            IntField(prefix + ".deadBand", &a->deadBand),
            IntField(prefix + ".range", &a->range),
            IntField(prefix + ".flip", &a->flip),
            RealField(prefix + ".savedVelocity", &a->savedVelocity)};
}

const std::vector<Field>& StateFields() {
    // Built once, on the first call; the lambdas hold pointers into gState, so later calls see the
    // state as it stands then.
    static const std::vector<Field> fields = [] {
        std::vector<Field> f = {IntField("hController", &gState.hController),
                                IntField("controllerId", &gState.controllerId)};
        for (auto& x : AxisFields("xAxis", &gState.xAxis)) f.push_back(x);
        for (auto& y : AxisFields("yAxis", &gState.yAxis)) f.push_back(y);
        f.push_back(RealField("xScale", &gState.xScale));
        f.push_back(RealField("yScale", &gState.yScale));
        f.push_back(IntField("xStatus", &gState.xStatus));
        f.push_back(IntField("yStatus", &gState.yStatus));
        f.push_back(IntField("busy", &gState.busy));
        f.push_back(IntField("running", &gState.running));
        f.push_back(IntField("pointTotal", &gState.pointTotal));
        // The ini path is text: a dump shows it quoted, and setting it copies the word into a
        // fixed buffer.
        f.push_back({"iniPath", [] { return headless::Quote(gState.iniPath); },
                     [](const std::string& w) {
                         // snprintf cuts a value too long for the buffer and still ends it with a
                         // null.
                         std::snprintf(gState.iniPath, sizeof gState.iniPath, "%s", w.c_str());
                     }});
        return f;
    }();
    return fields;
}

}  // namespace

void DumpState(const std::vector<std::string>& fields) {
    // Every name is checked before anything is traced, so an unknown name throws with no partial
    // dump.
    for (const std::string& name : fields) {
        if (std::none_of(StateFields().begin(), StateFields().end(),
                         [&](const Field& f) { return f.name == name; })) {
            throw ScriptError("no state field '" + name + "'");
        }
    }
    // Output follows the table's order, not the request's, and a name asked for twice prints once:
    // {"busy", "xScale"} traces xScale, then busy. An empty list dumps every field.
    for (const Field& f : StateFields()) {
        if (fields.empty() || std::find(fields.begin(), fields.end(), f.name) != fields.end())
            headless::Trace("state " + f.name + " = " + f.get());
    }
}

void SetField(const std::string& name, const std::string& value) {
    for (const Field& f : StateFields()) {
        // Parsing the word is left to the field's own setter.
        if (f.name == name) return f.set(value);
    }
    throw ScriptError("no state field '" + name + "'");
}

}  // namespace scenario::detail
