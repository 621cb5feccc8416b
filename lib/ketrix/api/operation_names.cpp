// The operations' names, for notifications, recordings, traces and scripts.
#include "lib/ketrix/api/operations.h"

namespace {

constexpr const char* kOperationNames[KTX_OP_COUNT] = {
#define KTX_OPERATION(Name, ENUM, ordinal, result, parameters, arguments) "Ktx" #Name,
#include "lib/ketrix/api/ketrix_operations.def"
};

}  // namespace

const char* KetrixOperationName(KtxOperation operation) {
    const int index = static_cast<int>(operation);
    return index >= 0 && index < KTX_OP_COUNT ? kOperationNames[index] : nullptr;
}
