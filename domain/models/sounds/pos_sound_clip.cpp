/*
 * Turns a fixed table of ids and Thai labels into the list of built-in clips, and finds clips in
 * it by id. The list is built on the first call of all() and shared from then on, so byId can hand
 * out references into it.
 */
#include "domain/models/sounds/pos_sound_clip.hpp"

#include <utility>

namespace tamberlo {
namespace {

// The order is the order of all(), and the first row doubles as the fallback of byId, so a row put
// above "fx1" would change what unknown ids play.
constexpr std::pair<const char*, const char*> kClips[] = {
    {"fx1", "เสียง1"},
    {"fx2", "เสียง2"},
    {"fx3", "เสียง3"},
    {"fx4", "เสียง4"},
    {"fx5", "เสียง5"},
    {"fx6", "เสียง6"},
    {"fx7", "เสียง7"},
    {"fx8", "เสียง8"},
    {"fx9", "เสียง9"},
    {"success1", "สำเร็จ1"},
    {"success2", "สำเร็จ2"},
    {"success3", "สำเร็จ3"},
    {"save1", "บันทึก"},
    {"save2", "บันทึก2"},
    {"save3", "บันทึก3"},
    {"save4", "บันทึก4"},
    {"register1", "เครื่องคิดเงิน1"},
    {"register2", "เครื่องคิดเงิน2"},
    {"register3", "เครื่องคิดเงิน3"},
    {"register4", "เครื่องคิดเงิน4"},
    {"register5", "เครื่องคิดเงิน5"},
    {"delete1", "ลบ1"},
    {"delete2", "ลบ2"},
    {"delete3", "ลบ3"},
    {"delete4", "ลบ4"},
    {"delete5", "ลบ5"},
    {"delete6", "ลบ6"},
    {"clear1", "ล้าง1"},
    {"clear2", "ล้าง2"},
    {"clear3", "ล้าง3"},
    {"miss", "พลาด"},
    {"miss2", "พลาด2"},
    {"miss3", "พลาด3"},
    {"buzzer", "บัซเซอร์"},
    {"warn", "เตือน"},
    {"click", "คลิก"},
    {"ting", "ติ๊ง"},
    {"drawer", "ลิ้นชัก"},
    {"void1", "ยกเลิก"},
    {"recall", "เรียกบิล"},
    {"member", "สมาชิก"},
};

}  // namespace

const std::vector<PosSoundClip>& PosSoundClip::all() {
  // Initialised once, even when threads race to the first call, and not changed afterwards.
  static const std::vector<PosSoundClip> clips = [] {
    std::vector<PosSoundClip> out;
    for (const auto& [id, label] : kClips) {
      out.push_back(PosSoundClip{id, label, std::string("assets/sounds/") + id + ".wav"});
    }
    return out;
  }();
  return clips;
}

const PosSoundClip& PosSoundClip::byId(std::string_view id) {
  for (const auto& clip : all()) {
    if (clip.id == id) return clip;
  }
  // The table is not empty, so front() exists.
  return all().front();
}

}  // namespace tamberlo
