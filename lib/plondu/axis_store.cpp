// Placeholder until the store is written.
#include "lib/plondu/axis_store.h"

std::int16_t PlonduSaveAllAxes(std::int16_t) {
    return 0;
}
std::int16_t PlonduInitAllAxes(std::int16_t) {
    return 0;
}
