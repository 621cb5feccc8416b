// The position plot's marker: a white cross, two pixels thick, on a black square, with grey ends
// and grey pixels beside the bars where they meet the black centre. 16 × 16 pixels, 4 bits per
// pixel in the standard palette.
#include "core/resource_ids.h"
#include "res/resources.h"

namespace {

constexpr const char* kMarkerRows[] = {
    "KKKKKKKKKKKKKKKK",  //
    "KKKKKKKKKKKKKKKK",  //
    "KKKKKKKGGKKKKKKK",  //
    "KKKKKKKWWKKKKKKK",  //
    "KKKKKKKWWKKKKKKK",  //
    "KKKKKKKWWKKKKKKK",  //
    "KKKKKKGWWGKKKKKK",  //
    "KKGWWWWKKWWWWGKK",  //
    "KKGWWWWKKWWWWGKK",  //
    "KKKKKKGWWGKKKKKK",  //
    "KKKKKKKWWKKKKKKK",  //
    "KKKKKKKWWKKKKKKK",  //
    "KKKKKKKWWKKKKKKK",  //
    "KKKKKKKGGKKKKKKK",  //
    "KKKKKKKKKKKKKKKK",  //
    "KKKKKKKKKKKKKKKK",  //
};

constexpr BitmapLegendEntry kMarkerLegend[] = {{'K', 0}, {'G', 8}, {'W', 15}};

}  // namespace

const BitmapResource kMarkerBitmap{IDB_MARKER, 16, 16, kMarkerRows, kMarkerLegend};
