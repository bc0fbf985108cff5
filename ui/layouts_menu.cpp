// Layouts menu and named layout presets.
//
// [SECTION] Menu
// [SECTION] Presets and presets.cfg

#include "ui/layouts_menu.hpp"

#include <algorithm>
#include <cstring>

#include <imgui.h>

#include "core/settings_file.hpp"
#include "core/text.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/field_undo.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"

namespace kavra::ui {

// -----------------------------------------------------------------------------
// [SECTION] Menu
// -----------------------------------------------------------------------------

namespace {

constexpr float kMenuMinWidth = 200.0f;
constexpr float kNameBoxWidth = 130.0f;
// Room for the longest accepted name in UTF-8 and the terminating zero.
constexpr std::size_t kNameBufferSize = kPresetNameMaxChars * 4 + 1;

// In UTF-8 the bytes after a character's first have 10 as their top bits, so ASCII and lead bytes
// both give false.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Start of the code point that ends at byte offset end.
int previous_char_start(const char* text, int end) {
  // end must be above 0; both callers check that first. For "aé" (bytes 61 C3 A9) and end 3, start
  // goes from 2 to 1 and stops at the lead byte C3.
  int start = end - 1;
  while (start > 0 && is_continuation_byte(text[start])) --start;
  return start;
}

// Keeps the name box at kPresetNameMaxChars characters: what an edit brought in beyond that (the
// characters just before the cursor) is not taken.
int limit_name_length(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackEdit) return 0;
  std::size_t count = core::char_count(std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen)));
  if (count <= kPresetNameMaxChars) return 0;
  // Walks back from the cursor one whole character for each one over the limit, then deletes that
  // span in one go. With two too many, the two characters before the cursor go and the text after
  // it stays.
  int end = data->CursorPos;
  int start = end;
  while (count > kPresetNameMaxChars && start > 0) {
    start = previous_char_start(data->Buf, start);
    --count;
  }
  data->DeleteChars(start, end - start);
  // An edit that did not end at the cursor: cut the rest from the end.
  while (count > kPresetNameMaxChars && data->BufTextLen > 0) {
    const int last = previous_char_start(data->Buf, data->BufTextLen);
    data->DeleteChars(last, data->BufTextLen - last);
    --count;
  }
  forget_undo_if_rewritten(*data);
  return 0;
}

// Copies text into buffer, cut at a character boundary when it does not fit.
void copy_to_buffer(std::string_view text, char (&buffer)[kNameBufferSize]) {
  // n stays below the buffer size to leave room for the zero. When text[n] is a continuation byte
  // the cut would split a character, so n moves back until that character's lead byte is left out
  // too. Text that fits is never shortened, and text[n] is not read past its end.
  std::size_t n = std::min(text.size(), kNameBufferSize - 1);
  while (n > 0 && n < text.size() && is_continuation_byte(text[n])) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// A button that shows text as it is: a player's name may hold "##", which a widget label would hide.
bool text_button(const char* id, std::string_view text) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // The false keeps "##" and what follows in the measured width, so the button is as wide as the
  // text drawn on it.
  const ImVec2 text_size = ImGui::CalcTextSize(begin, end, false);
  const ImVec2 size(text_size.x + style.FramePadding.x * 2.0f, text_size.y + style.FramePadding.y * 2.0f);
  const bool clicked = ImGui::Button(id, size);
  // The button must be the last item here, as its corner places the text. Drawing through the draw
  // list adds no item, so the caller's hover test after this still means the button.
  const ImVec2 min = ImGui::GetItemRectMin();
  ImGui::GetWindowDrawList()->AddText(ImVec2(min.x + style.FramePadding.x, min.y + style.FramePadding.y),
                                      ImGui::GetColorU32(ImGuiCol_Text), begin, end);
  return clicked;
}

}  // namespace

// Drawing changes no preset itself: saving, applying and deleting go out through push. text_focus
// is only ever set to true here, so the caller has to reset it.
void draw_layouts_menu(std::span<const std::string> preset_names, std::string& name_input, bool& text_focus,
                       const LayoutPresetIntentSink& push) {
  // An item without height that keeps the menu's content at least this wide, even with short
  // names.
  ImGui::Dummy(ImVec2(kMenuMinWidth, 0.0f));
  ImGui::TextUnformatted("Save current layout as");
  draw_save_layout_as_row(name_input, text_focus, push);
  if (preset_names.empty()) return;
  ImGui::Separator();
  for (std::size_t i = 0; i < preset_names.size(); ++i) {
    // The index serves as the row's id, so two presets of the same name still get separate
    // buttons.
    draw_layout_preset_row(preset_names[i], static_cast<int>(i), push);
  }
}

void draw_save_layout_as_row(std::string& name_input, bool& text_focus, const LayoutPresetIntentSink& push) {
  char buffer[kNameBufferSize];
  copy_to_buffer(name_input, buffer);
  ImGui::SetNextItemWidth(kNameBoxWidth);
  const bool enter = ImGui::InputTextWithHint("##layout_preset_name", "name", buffer, sizeof buffer,
                                              ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackEdit,
                                              limit_name_length);
  note_item("layout_preset_name");
  const bool lost_focus = ImGui::IsItemDeactivated();
  // The frame in which the box is left counts too, so the key press that ended the typing is still
  // seen as meant for the text box.
  if (ImGui::IsItemActive() || lost_focus) text_focus = true;
  if (name_input != buffer) name_input = buffer;

  const std::string_view name = core::trim(name_input);
  ImGui::SameLine();
  begin_disabled(name.empty());
  const bool save = ImGui::Button("Save");
  note_item("Save");
  end_disabled();

  // Enter does not pass through the disabled button, so the empty name is checked again here.
  if ((save || (lost_focus && enter)) && !name.empty()) {
    // The intent takes its own copy first: name is a view into name_input, which the next line
    // clears.
    push(SaveLayoutPreset{std::string(name)});
    name_input.clear();
  }
}

void draw_layout_preset_row(std::string_view name, int index, const LayoutPresetIntentSink& push) {
  ImGui::PushID(index);
  if (ImGui::Button("x")) push(DeleteLayoutPreset{std::string(name)});
  if (ImGui::IsItemHovered()) hover_text("Delete");
  ImGui::SameLine();
  const bool apply = text_button("##apply", name);
  note_item("layout_preset_apply");
  if (apply) {
    push(ApplyLayoutPreset{std::string(name)});
    ImGui::CloseCurrentPopup();
  }
  if (ImGui::IsItemHovered()) hover_text("Apply");
  ImGui::PopID();
}

// -----------------------------------------------------------------------------
// [SECTION] Presets and presets.cfg
// -----------------------------------------------------------------------------

std::string clean_preset_name(std::string_view name) {
  // A line break would split the "[name]" header line in the file. "Raid [2]" becomes "Raid 2";
  // spaces are kept, and the result may be empty.
  std::string clean;
  clean.reserve(name.size());
  for (char c : name) {
    if (c != '[' && c != ']' && c != '\n' && c != '\r') clean += c;
  }
  return clean;
}

std::string write_layout_presets(std::span<const LayoutPreset> presets) {
  std::string out;
  for (const LayoutPreset& preset : presets) {
    out += '[';
    out += clean_preset_name(preset.name);
    out += "]\n";
    out += preset.text;
    // Ends the text with a line break so that the next header starts on its own line. The blank
    // line an empty preset gets is skipped on reading.
    if (preset.text.empty() || preset.text.back() != '\n') out += '\n';
  }
  return out;
}

std::vector<LayoutPreset> parse_layout_presets(std::string_view text, core::UnusedLines* unused) {
  std::vector<LayoutPreset> presets;
  std::size_t number = 0;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    // Counted before blank lines are skipped, so the noted numbers match the lines of the file.
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = core::trim(line);
    if (line.empty()) continue;
    // Such a line starts a new preset wherever it stands, so a preset's own text cannot hold one.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      presets.push_back(LayoutPreset{std::string(line.substr(1, line.size() - 2)), {}});
      if (unused != nullptr && core::trim(presets.back().name).empty()) unused->note(number, "a preset without a name");
    } else if (!presets.empty()) {
      presets.back().text += line;
      presets.back().text += '\n';
    } else if (unused != nullptr) {
      unused->note(number, "a line before the first \"[name]\"");
    }
  }
  // Nameless presets are dropped only now: during the loop they collect the lines below them,
  // which would otherwise join the preset before.
  std::erase_if(presets, [](const LayoutPreset& p) { return core::trim(p.name).empty(); });
  return presets;
}

void store_layout_preset(std::vector<LayoutPreset>& presets, std::string_view typed_name, const WindowLayout& layout) {
  // Stored under the name that presets.cfg can hold, so that the name shown in the menu is the one
  // found again when the file is read back.
  const std::string name = clean_preset_name(typed_name);
  std::string text = write_window_layout(layout);
  for (LayoutPreset& preset : presets) {
    // Replacing in place keeps the preset's position in the list; a new name goes to the end.
    if (preset.name == name) {
      preset.text = std::move(text);
      return;
    }
  }
  presets.push_back(LayoutPreset{name, std::move(text)});
}

// Removes every preset of that name, as a file may hold duplicates. name must not view a string
// inside presets, because erasing moves the elements while it is still compared.
void delete_layout_presets(std::vector<LayoutPreset>& presets, std::string_view name) {
  std::erase_if(presets, [name](const LayoutPreset& p) { return p.name == name; });
}

// The name must match exactly, and the first of several duplicates wins. The pointer leads into
// the caller's storage and lasts only until that is changed; null when nothing matches.
const LayoutPreset* find_layout_preset(std::span<const LayoutPreset> presets, std::string_view name) {
  for (const LayoutPreset& preset : presets) {
    if (preset.name == name) return &preset;
  }
  return nullptr;
}

std::vector<std::string> layout_preset_names(std::span<const LayoutPreset> presets) {
  std::vector<std::string> names;
  names.reserve(presets.size());
  for (const LayoutPreset& preset : presets) names.push_back(preset.name);
  return names;
}

}  // namespace kavra::ui
