#include "compose/attribute_menu.h"

namespace kavel {

namespace {

constexpr uint8_t kindBit(AreaKind k) { return static_cast<uint8_t>(1u << k); }
constexpr uint8_t kLocal = kindBit(kAreaLocal);
constexpr uint8_t kNet = kindBit(kAreaNetmail);
constexpr uint8_t kEcho = kindBit(kAreaEcho);

}  // namespace

const std::array<AttributeMenuEntry, kAttributeMenuSize> kAttributeMenu = {{
    {"Private      F1", kAttrPrivate, kF1, kLocal | kNet},
    {"Crash        F2", kAttrCrash, kF2, kNet},
    {"Received     F3", kAttrReceived, kF3, kLocal | kNet | kEcho},
    {"Sent         F4", kAttrSent, kF4, kNet | kEcho},
    {"File Attach  F5", kAttrFileAttached, kF5, kNet},
    {"Kill Sent    F6", kAttrKillSent, kF6, kNet},
    {"Hold         F7", kAttrHold, kF7, kNet},
    {"File Request F8", kAttrFileRequest, kF8, kNet},
    {"Audit Req.   F9", kAttrAuditRequest, kF9, kNet},
    {"Update Req. F10", kAttrUpdateRequest, kF10, kNet},
    {"      Ok       ", 0, kEnter, kLocal | kNet | kEcho},
}};

bool attributeOffered(const AttributeMenuEntry& e, AreaKind kind) {
  return kind <= kAreaEcho && (e.kinds & kindBit(kind)) != 0;
}

}  // namespace kavel
