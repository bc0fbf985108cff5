#include "ui/window_room.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <utility>

#include "ui/layout_ops.hpp"
#include "ui/shown_text.hpp"

namespace kavra::ui {

namespace {

// The places of the toolkit frame being built; main thread only.
WindowPlaces* g_places = nullptr;

Vec2f scaled(Vec2f pos, Vec2f factors) { return {pos.x * factors.x, pos.y * factors.y}; }

// The conditions under which a SetNextWindowPos or SetNextWindowSize of this frame takes effect on an
// existing window: what the toolkit allows, with "appearing" decided as it decides it in Begin.
ImGuiCond allowed(ImGuiCond flags, const ImGuiWindow& window, int frame) {
  const bool appearing = window.LastFrameActive < frame - 1;
  return appearing ? (flags | ImGuiCond_Appearing) : (flags & ~ImGuiCond_Appearing);
}

// Which edges of the window a held resize grip or border moves; none held when both are false.
struct ResizeHold {
  bool held = false;
  // The left or the top edge moves (the right or the bottom one stays put); else the right or the
  // bottom one.
  bool moves_left = false;
  bool moves_top = false;
};

ResizeHold held_for_resize(const ImGuiContext& g, ImGuiWindow& window) {
  if (g.ActiveId == 0) return {};
  // The toolkit's corners: 0 lower right, 1 lower left, 2 upper left, 3 upper right.
  for (int n = 0; n < 4; ++n) {
    if (g.ActiveId == ImGui::GetWindowResizeCornerID(&window, n)) return {true, n == 1 || n == 2, n == 2 || n == 3};
  }
  for (int dir = ImGuiDir_Left; dir <= ImGuiDir_Down; ++dir) {
    if (g.ActiveId == ImGui::GetWindowResizeBorderID(&window, dir))
      return {true, dir == ImGuiDir_Left, dir == ImGuiDir_Up};
  }
  return {};
}

// The largest size a held grip or border can give the window: up to the room's edge on each side it
// moves, from the edge that stays put.
ImVec2 most_while_resizing(const ResizeHold& hold, const ImGuiWindow& window, const Rect& room) {
  const float right = window.Pos.x + window.SizeFull.x;
  const float bottom = window.Pos.y + window.SizeFull.y;
  return ImVec2(std::max(hold.moves_left ? right - room.left : room.right - window.Pos.x, 0.0f),
                std::max(hold.moves_top ? bottom - room.top : room.bottom - window.Pos.y, 0.0f));
}

// The caller's size constraints (if any) narrowed to at most `most`. An axis the caller keeps at its
// current size (-1) stays so.
void constrain_next_size(ImGuiNextWindowData& next, ImVec2 most) {
  ImVec2 low(0.0f, 0.0f);
  ImVec2 high(FLT_MAX, FLT_MAX);
  ImGuiSizeCallback callback = nullptr;
  void* callback_data = nullptr;
  if ((next.Flags & ImGuiNextWindowDataFlags_HasSizeConstraint) != 0) {
    low = next.SizeConstraintRect.Min;
    high = next.SizeConstraintRect.Max;
    callback = next.SizeCallback;
    callback_data = next.SizeCallbackUserData;
  }
  const auto narrow = [](float& lo, float& hi, float limit) {
    if (lo < 0.0f && hi < 0.0f) return;
    hi = std::min(hi, limit);
    lo = std::min(lo, hi);
  };
  narrow(low.x, high.x, most.x);
  narrow(low.y, high.y, most.y);
  ImGui::SetNextWindowSizeConstraints(low, high, callback, callback_data);
}

// The rule for a window the toolkit already keeps.
void keep_in_room(WindowPlaces& places, ImGuiWindow& window, ImGuiWindowFlags flags) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiNextWindowData& next = g.NextWindowData;
  const Rect room = *places.room;
  const Vec2f screen = places.screen.value_or(Vec2f{room.right, room.bottom});

  const bool caller_pos = (next.Flags & ImGuiNextWindowDataFlags_HasPos) != 0 &&
                          (allowed(window.SetWindowPosAllowFlags, window, g.FrameCount) & next.PosCond) != 0;
  const bool caller_size = (next.Flags & ImGuiNextWindowDataFlags_HasSize) != 0 &&
                           (allowed(window.SetWindowSizeAllowFlags, window, g.FrameCount) & next.SizeCond) != 0;
  const ResizeHold hold = held_for_resize(g, window);
  const bool resizing = hold.held;
  const bool auto_x = (flags & ImGuiWindowFlags_AlwaysAutoResize) != 0 || window.AutoFitFramesX > 0 ||
                      (caller_size && next.SizeVal.x <= 0.0f);
  const bool auto_y = (flags & ImGuiWindowFlags_AlwaysAutoResize) != 0 || window.AutoFitFramesY > 0 ||
                      (caller_size && next.SizeVal.y <= 0.0f);

  WindowPlaces::Place& place =
      places.windows
          .try_emplace(window.ID,
                       WindowPlaces::Place::at(chosen_place(places, window.ID, {window.Pos.x, window.Pos.y}, screen),
                                               {window.Pos.x, window.Pos.y}))
          .first->second;
  // Shown again after an entry: the place that waited for it is the chosen one (the caller gives its
  // position); the toolkit's size is its own from now on.
  if (place.waiting) {
    place.waiting = false;
    place.own_size.reset();
  }

  // The window's own size: what the player or the caller gave it, kept while the room squeezes it.
  Vec2f own{window.SizeFull.x, window.SizeFull.y};
  if (caller_size) {
    if (next.SizeVal.x > 0.0f) own.x = next.SizeVal.x;
    if (next.SizeVal.y > 0.0f) own.y = next.SizeVal.y;
  } else if (!place.resizing && place.own_size) {
    if (place.squeezed_x) own.x = place.own_size->x;
    if (place.squeezed_y) own.y = place.own_size->y;
  }
  // A size the caller fixes through its limits is the window's own (a window whose height follows
  // its content gets that height so).
  if ((next.Flags & ImGuiNextWindowDataFlags_HasSizeConstraint) != 0) {
    const ImRect& limits = next.SizeConstraintRect;
    if (limits.Min.x >= 0.0f && limits.Min.x == limits.Max.x) own.x = limits.Min.x;
    if (limits.Min.y >= 0.0f && limits.Min.y == limits.Max.y) own.y = limits.Min.y;
  }

  // A grip or border stops at the room's edges; the edges it does not move stay put.
  const ImVec2 most = resizing ? most_while_resizing(hold, window, room) : ImVec2(room.width(), room.height());
  constrain_next_size(next, most);

  // The size the toolkit will give the window in this frame.
  Vec2f size = size_in_room(own, {most.x, most.y});
  if (auto_x || auto_y) {
    const ImVec2 fit = ImGui::CalcWindowNextAutoFitSize(&window);
    if (auto_x) size.x = fit.x;
    if (auto_y) size.y = fit.y;
  }
  if (!auto_x && !auto_y) {
    place.own_size = own;
    place.squeezed_x = own.x > most.x;
    place.squeezed_y = own.y > most.y;
    // The room grew back: the window gets its own size again.
    if (!caller_size && (size.x != window.SizeFull.x || size.y != window.SizeFull.y) && !resizing) {
      ImGui::SetNextWindowSize(ImVec2(size.x, size.y), ImGuiCond_Always);
    }
  } else {
    place.own_size.reset();
    place.squeezed_x = false;
    place.squeezed_y = false;
  }
  place.resizing = resizing;

  // The place: the caller's wish, else where the window stands (a drag or a move of the toolkit's
  // memory counts as the player's choice).
  Vec2f wish{window.Pos.x, window.Pos.y};
  if (caller_pos) {
    wish = {next.PosVal.x - next.PosPivotVal.x * size.x, next.PosVal.y - next.PosPivotVal.y * size.y};
  }
  if (resizing) {
    // Resizing never moves the window; it stands in the room already. A grip on the left or the top
    // moved its edge there: that is where the player put it.
    place.chosen = chosen_place(places, window.ID, wish, screen);
    place.placed = wish;
    if (caller_pos) ImGui::SetNextWindowPos(ImVec2(wish.x, wish.y), ImGuiCond_Always);
    return;
  }
  Vec2f chosen = chosen_place(places, window.ID, wish, screen);
  const Vec2f shown = keep_window_in_room(carried_place(places, chosen), size, room);
  // A window the player drags stays in the room, and is dropped where it is shown.
  const bool dragged = g.MovingWindow != nullptr && g.MovingWindow->RootWindow == &window;
  if (dragged) chosen = places.reference ? scaled(shown, screen_scale_factors(screen, *places.reference)) : shown;
  place.chosen = chosen;
  place.placed = shown;
  if (caller_pos || shown != wish) ImGui::SetNextWindowPos(ImVec2(shown.x, shown.y), ImGuiCond_Always);
}

// The rule for a window shown for the first time: its size is at most the room's, and the place and
// size the caller gives are the window's chosen ones. The place is shown in the room with that size,
// moved in by as little as needed (the toolkit hides a window that fits its content in its first
// frame; the next frame places it with its measured size, from the chosen place recorded here).
void keep_new_in_room(WindowPlaces& places, WindowId id) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ImGuiNextWindowData& next = g.NextWindowData;
  const Rect room = *places.room;
  constrain_next_size(next, ImVec2(room.width(), room.height()));
  if ((next.Flags & ImGuiNextWindowDataFlags_HasPos) == 0) return;
  const bool has_size = (next.Flags & ImGuiNextWindowDataFlags_HasSize) != 0;
  const Vec2f own{has_size ? std::max(next.SizeVal.x, 0.0f) : 0.0f, has_size ? std::max(next.SizeVal.y, 0.0f) : 0.0f};
  const Vec2f size = size_in_room(own, {room.width(), room.height()});
  const bool pivoted = next.PosPivotVal.x != 0.0f || next.PosPivotVal.y != 0.0f;
  const bool sized = own.x > 0.0f && own.y > 0.0f;
  // A place given by another point than the corner waits for the window's size.
  if (pivoted && !sized) return;
  const Vec2f corner{next.PosVal.x - next.PosPivotVal.x * size.x, next.PosVal.y - next.PosPivotVal.y * size.y};
  const Vec2f shown = keep_window_in_room(corner, size, room);
  next.PosVal = ImVec2(shown.x + next.PosPivotVal.x * size.x, shown.y + next.PosPivotVal.y * size.y);

  const Vec2f screen = places.screen.value_or(Vec2f{room.right, room.bottom});
  WindowPlaces::Place place = WindowPlaces::Place::at(chosen_place(places, id, corner, screen), shown);
  if (sized) {
    place.own_size = own;
    place.squeezed_x = own.x > size.x;
    place.squeezed_y = own.y > size.y;
  }
  places.windows.insert_or_assign(id, place);
}

}  // namespace

WindowPlacesScope::WindowPlacesScope(WindowPlaces& places) : previous_(std::exchange(g_places, &places)) {}

WindowPlacesScope::~WindowPlacesScope() { g_places = previous_; }

std::optional<Rect> current_window_room() { return g_places != nullptr ? g_places->room : std::nullopt; }

bool has_chosen_place(WindowId id) { return g_places != nullptr && has_chosen_place(*g_places, id); }

bool has_chosen_place(const WindowPlaces& places, WindowId id) {
  const auto kept = places.windows.find(id);
  return kept != places.windows.end() && !kept->second.waiting;
}

bool shown_again_after_entry(WindowId id) {
  return g_places != nullptr && g_places->room && ImGui::FindWindowByID(id) != nullptr && !has_chosen_place(id);
}

std::optional<Vec2f> waiting_place(const WindowPlaces& places, WindowId id) {
  const auto kept = places.windows.find(id);
  if (kept == places.windows.end() || !kept->second.waiting) return std::nullopt;
  return kept->second.placed;
}

Vec2f chosen_place(const WindowPlaces& places, WindowId id, Vec2f pos, Vec2f screen) {
  const auto kept = places.windows.find(id);
  // Still where the rule put it: the place the player chose stays.
  if (kept != places.windows.end() && kept->second.placed == pos) return kept->second.chosen;
  if (!places.reference) return pos;
  return scaled(pos, screen_scale_factors(screen, *places.reference));
}

Vec2f carried_place(const WindowPlaces& places, Vec2f chosen) {
  if (!places.reference || !places.screen) return chosen;
  return scaled(chosen, screen_scale_factors(*places.reference, *places.screen));
}

Vec2f size_in_room(Vec2f own_size, Vec2f room_size) {
  return {std::min(own_size.x, std::max(room_size.x, 0.0f)), std::min(own_size.y, std::max(room_size.y, 0.0f))};
}

bool begin_window(const char* name, bool* open, ImGuiWindowFlags flags) {
  constexpr ImGuiWindowFlags k_not_placed =
      ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildMenu;
  if (g_places != nullptr && g_places->room && (flags & k_not_placed) == 0) {
    if (ImGuiWindow* window = ImGui::FindWindowByName(name)) {
      keep_in_room(*g_places, *window, flags);
    } else {
      keep_new_in_room(*g_places, ImHashStr(name));
    }
  }
  // No window folds: a double-click on a title bar is not the player's way to hide a window, and a
  // folded window drops what is typed into its fields.
  return ImGui::Begin(drawn_window_name(name), open, flags | ImGuiWindowFlags_NoCollapse);
}

}  // namespace kavra::ui
