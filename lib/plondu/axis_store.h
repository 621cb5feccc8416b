// The library's store of every axis's controller parameters.
#pragma once

#include <cstdint>

std::int16_t PlonduSaveAllAxes(std::int16_t handle);
std::int16_t PlonduInitAllAxes(std::int16_t handle);
