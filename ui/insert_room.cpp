/*
 * Refuses typed or pasted characters that would take a text box past its byte limit. The toolkit's
 * filter callback hands each character to the check, which measures the box once per InsertRoom
 * and from then on adds up the accepted bytes itself.
 */
#include "ui/insert_room.hpp"

#include <imgui_internal.h>

#include <algorithm>

namespace kavra::ui {

namespace {

std::size_t utf8_bytes(unsigned int code_point) {
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  if (code_point < 0x10000) return 3;
  return 4;
}

}  // namespace

bool refuse_insertion(InsertRoom& room, unsigned int code_point) {
  if (!room.kept) {
    const ImGuiInputTextState* edit = ImGui::GetInputTextState(room.box);
    if (edit == nullptr) return true;
    const ImStb::STB_TexteditState& stb = edit->Stb;
    // A selection made backwards has its start after its end, so the ends are ordered first.
    const int from = std::clamp(std::min(stb.select_start, stb.select_end), 0, edit->CurLenW);
    const int to = std::clamp(std::max(stb.select_start, stb.select_end), 0, edit->CurLenW);
    const auto selected =
        static_cast<std::size_t>(ImTextCountUtf8BytesFromStr(edit->TextW.Data + from, edit->TextW.Data + to));
    const auto length = static_cast<std::size_t>(std::max(edit->CurLenA, 0));
    // With 10 bytes held and 4 selected, 6 are kept; a limit of 8 then leaves 2 free, and a
    // three-byte character is refused.
    room.kept = length - std::min(selected, length);
  }
  const std::size_t free = *room.kept >= room.limit ? 0 : room.limit - *room.kept;
  const std::size_t bytes = utf8_bytes(code_point);
  if (room.exhausted || bytes > free) {
    // Stays set, so a shorter character later in the same paste cannot slip in after the refused
    // one.
    room.exhausted = true;
    return true;
  }
  *room.kept += bytes;
  return false;
}

int limit_insertion(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackCharFilter) return 0;
  return refuse_insertion(*static_cast<InsertRoom*>(data->UserData), data->EventChar) ? 1 : 0;
}

}  // namespace kavra::ui
