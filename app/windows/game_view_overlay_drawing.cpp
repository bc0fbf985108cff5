/*
 * Paints what floats over the game world: the walk goal, creature names with bars and icons,
 * rising texts and speech. Positions start as world pixels, 32 to a tile, and one mapping per
 * frame turns them into toolkit points using the camera, the zoom and the framebuffer scale.
 * Everything goes into the game view window's draw list, clipped to the part the world was drawn
 * in, and later items cover earlier ones. The text painters are also usable on their own with
 * another draw list.
 */
#include "app/windows/game_view_overlay_drawing.hpp"

#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/frame/app_views.hpp"
#include "app/frame/frame_helpers.hpp"
#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/battle_list.hpp"
#include "app/windows/game_view_overlays.hpp"
#include "app/windows/game_view_pointer_input.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app::windows {

namespace {

constexpr float k_name_size = 16.0f;
constexpr float k_text_size = 18.0f;
// Stands in when the thing types are not loaded, the look is unknown or has no displacement, the
// player is invisible, or a speaker matches no known creature.
constexpr std::array<float, 2> k_no_displacement = {8.0f, 8.0f};

// Scales the three colour channels and drops the alpha. 0xFFFF8000 at scale 0.5 gives red 127,
// green 64 and blue 0; a scale above 1 is held at 255 per channel.
ImU32 with_alpha_zero(std::uint32_t argb, float scale) {
  const auto channel = [scale](std::uint32_t v) {
    return static_cast<ImU32>(std::clamp(static_cast<float>(v & 0xFF) * scale, 0.0f, 255.0f));
  };
  return IM_COL32(channel(argb >> 16), channel(argb >> 8), channel(argb), 0);
}

// Draws with `draw` in a visible stand-in colour, then gives the new vertices the additive colour:
// the toolkit skips shapes whose colour has alpha 0, but such a colour adds light.
template <class Draw>
void additive(ImDrawList& list, ImU32 colour, Draw&& draw) {
  // Vertices from this index on belong to the draw that follows, which therefore may only append
  // to this list.
  const int first = list.VtxBuffer.Size;
  draw(colour | IM_COL32(0, 0, 0, 255));
  // Each new vertex gets the same colour, so one call can paint in one colour only; the glow and
  // the dot go through separate calls for that reason.
  for (int i = first; i < list.VtxBuffer.Size; ++i) list.VtxBuffer[i].col = colour;
}

// Maps world pixels to points. The world fills only the part of the panel that the render passes
// gave it (`world_px`); the bands beside it show nothing, so nothing is drawn over them.
struct ViewMapping {
  ui::Rect view_px;
  ui::Rect world_px;
  ViewCamera camera;
  float ppp = 1.0f;

  // The camera's centre lands in the middle of the whole panel, not of the drawn world. With a
  // view of 800 by 600 pixels, zoom 2, scale 2 and the camera at (1000, 1000), world (1032, 1000)
  // becomes ((400 + 64) / 2, 300 / 2) = (232, 150).
  ImVec2 to_points(std::array<float, 2> world) const {
    const float cx = view_px.left + view_px.width() / 2.0f;
    const float cy = view_px.top + view_px.height() / 2.0f;
    return ImVec2((cx + (world[0] - camera.centre[0]) * camera.zoom) / ppp,
                  (cy + (world[1] - camera.centre[1]) * camera.zoom) / ppp);
  }
  // Inside the drawn world, edges included.
  bool inside(ImVec2 p) const {
    // The point is scaled back to physical pixels, the unit the world rectangle is kept in.
    return p.x * ppp >= world_px.left && p.x * ppp <= world_px.right && p.y * ppp >= world_px.top &&
           p.y * ppp <= world_px.bottom;
  }
};

// The rectangle (physical pixels) the last frame's render passes drew the world in; none before
// the world was first drawn.
std::optional<ui::Rect> drawn_world_rect(const App& app) {
  const GameFrameState& frame = app.game_frame;
  if (!frame.game_view_visible) return std::nullopt;
  const auto [left, top, width, height] = frame.view.view_rect;
  return ui::Rect{left, top, left + width, top + height};
}

std::array<float, 2> displacement_of(const assets::DatFile* things, std::uint16_t look_type) {
  if (things == nullptr) return k_no_displacement;
  const assets::ThingType* type = things->outfit(look_type);
  if (type == nullptr || !type->displacement()) return k_no_displacement;
  return {static_cast<float>(type->displacement()->x), static_cast<float>(type->displacement()->y)};
}

// Gives the creature's corner in world pixels. During a step it lies between the two ends and is
// rounded to a whole pixel: from 3200 to 3232 at progress 0.3 gives 3209.6, so 3210. Without an
// animation it is the tile's corner.
std::array<float, 2> creature_world(const App& app, const net::CreatureInfo& creature, Clock::time_point now) {
  std::array<float, 2> world{creature.position.x * 32.0f, creature.position.y * 32.0f};
  if (const auto it = app.frame.creature_anims.find(creature.id); it != app.frame.creature_anims.end()) {
    const float t = step_progress(it->second, now);
    for (int i = 0; i < 2; ++i) {
      world[i] = std::round(it->second.from[i] + (it->second.to[i] - it->second.from[i]) * t);
    }
  }
  return world;
}

// Holds what is common to the names of one frame. Its references point at locals and application
// state of draw_game_view_overlays(), so it must not outlive that call; blink, pulse and info are
// set there before the first use.
struct Painter {
  ImDrawList& list;
  ImFont* font;
  const ViewMapping& map;
  const std::vector<ui::IconTexture>& shields;
  const std::vector<ui::IconTexture>& skulls;
  bool blink = true;
  float pulse = 1.0f;
  std::uint8_t info = 2;

  void creature(ImVec2 anchor, bool is_player, std::uint32_t id, double fraction, std::uint32_t max_hp, bool grey,
                std::uint8_t shield, std::uint8_t skull, std::string_view name, std::optional<std::uint32_t> tier) {
    const OverlayParts parts = overlay_parts(is_player, id, max_hp, info);
    // Grey replaces the health colour for the bar and the name alike.
    const std::uint32_t colour = grey ? k_grey_bar : health_bar_colour(fraction);
    const float x = anchor.x;
    const float y = anchor.y;
    if (parts.bar) {
      list.AddRectFilled(ImVec2(x - 16.2f, y), ImVec2(x - 16.2f + k_bar_width, y + k_bar_height),
                         IM_COL32(0, 0, 0, 255));
      // The coloured part sits 1.5 points inside the black frame. With the anchor at x = 100 the
      // frame starts at 83.8 and the filling at 85.3, and the filling is 1.8 points high.
      const float fill = health_bar_fill(fraction);
      list.AddRectFilled(ImVec2(x - 14.7f, y + 1.5f), ImVec2(x - 14.7f + fill, y + 3.3f), toolkit_colour(colour));
    }
    if (parts.icons) {
      // The lists are indexed below without a further test, so a place may be given only for an
      // index under the sizes passed here.
      const IconPlaces places = icon_places(shield, skull, blink, shields.size(), skulls.size());
      const auto icon = [&](const ui::IconTexture& tex, std::array<float, 2> at) {
        const ImVec2 min(x + at[0], y + at[1]);
        list.AddImage(tex.texture_id, min, ImVec2(min.x + k_icon_size, min.y + k_icon_size),
                      ImVec2(tex.uv[0], tex.uv[1]), ImVec2(tex.uv[2], tex.uv[3]));
      };
      if (places.shield) icon(shields[places.shield_index], *places.shield);
      if (places.skull) icon(skulls[places.skull_index], *places.skull);
    }
    // The name's lower edge is 2 points above the anchor, where the bar begins.
    if (parts.name) paint_creature_name(list, font, name, ImVec2(x, y - 2.0f), colour, tier, pulse);
  }
};

}  // namespace

// Reorders a 0xAARRGGBB colour into the toolkit's packing and keeps its alpha.
ImU32 toolkit_colour(std::uint32_t argb) {
  return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

void paint_outlined_text(ImDrawList& painter, ImFont* font, float size, ImVec2 at, ImU32 colour, ImU32 outline,
                         std::string_view text) {
  if (font == nullptr) font = ImGui::GetFont();
  // Nine draws of the same text: each must stay within what one text call may draw.
  text = ui::drawable_text(text);
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // Eight copies, each moved by one point, form the outline. The text itself has to come last, or
  // the outline would cover it.
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      painter.AddText(font, size, ImVec2(at.x + dx, at.y + dy), outline, begin, end);
    }
  }
  painter.AddText(font, size, at, colour, begin, end);
}

void paint_creature_name(ImDrawList& painter, ImFont* font, std::string_view name, ImVec2 bottom_centre,
                         std::uint32_t colour, std::optional<std::uint32_t> tier_colour, float pulse) {
  if (font == nullptr) font = ImGui::GetFont();
  // Shortened before measuring, so that the width used for centring is that of the text drawn.
  name = ui::shown_name(name);
  const ImVec2 size = font->CalcTextSizeA(k_name_size, FLT_MAX, 0.0f, name.data(), name.data() + name.size());
  // A name 60 by 16 points with its bottom centre at (100, 50) starts at (70, 34).
  const ImVec2 at(bottom_centre.x - size.x / 2.0f, bottom_centre.y - size.y);
  if (tier_colour) {
    // These twelve offsets are the ring two points out, without its corners. The outline reaches
    // one point, so the glow shows beyond it; it is drawn first for the text to lie on top.
    static constexpr std::array<std::array<float, 2>, 12> k_glow = {
        {{2, 0}, {-2, 0}, {0, 2}, {0, -2}, {2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2}}};
    const ImU32 glow = with_alpha_zero(*tier_colour, pulse);
    additive(painter, glow, [&](ImU32 visible) {
      for (const auto& [dx, dy] : k_glow) {
        painter.AddText(font, k_name_size, ImVec2(at.x + dx, at.y + dy), visible, name.data(),
                        name.data() + name.size());
      }
    });
    // At a text height of 16 the radius is 3.52; below a height of about 11.4 the minimum of 2.5
    // applies. The dot ends 4 points left of the name and, with its scale fixed at 1, does not
    // pulse as the glow does.
    const float r = std::max(0.22f * size.y, 2.5f);
    const ImVec2 centre(at.x - r - 4.0f, at.y + size.y / 2.0f);
    additive(painter, with_alpha_zero(*tier_colour, 1.0f),
             [&](ImU32 visible) { painter.AddCircleFilled(centre, r, visible); });
    painter.AddCircle(centre, r, IM_COL32(0, 0, 0, 255), 0, 1.0f);
  }
  paint_outlined_text(painter, font, k_name_size, at, toolkit_colour(colour), IM_COL32(0, 0, 0, 255), name);
}

void draw_game_view_overlays(App& app, FrameScratch& scratch) {
  ui::GameHud* hud = screen_hud(app.screen);
  // Without a HUD, a view rectangle or a viewport layer there is nothing to lay the overlays on,
  // and all these exits come before Begin, so no window is left open.
  if (hud == nullptr || !scratch.game_view_rect || hud->viewport_layer.id == 0) return;
  const std::optional<ui::Rect> world_px = drawn_world_rect(app);
  if (!world_px) return;
  const float ppp = ImGui::GetIO().DisplayFramebufferScale.x > 0.0f ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
  const ViewMapping map{*scratch.game_view_rect, *world_px, view_camera_of(app, scratch), ppp};
  ImFont* font = app.ui_context ? app.ui_context->fonts.body : nullptr;

  // The toolkit takes the part from ### on as the window's identity, so this adds to the window of
  // that identity if it was already begun in this frame, whatever title it shows. From here on the
  // function must reach PopClipRect and End.
  ImGui::Begin("Game###game_viewport_window");
  ImDrawList& list = *ImGui::GetWindowDrawList();
  // Clipped to the drawn world: a name, text or speech of a place beside it would otherwise hang
  // over the empty bands.
  const ui::Rect& px = map.world_px;
  list.PushClipRect(ImVec2(px.left / ppp, px.top / ppp), ImVec2(px.right / ppp, px.bottom / ppp), false);

  const std::uint8_t floor = map.camera.floor;
  // The walk goal.
  const std::optional<core::Position> walk_goal = app.game_frame.walk.shown_goal();
  if (walk_goal && static_cast<std::uint8_t>(walk_goal->z) == floor) {
    // Half a tile is added to reach the middle: tile 100 gives 3216. The middle decides whether
    // the square is drawn, and the clip cuts what hangs over the edge.
    const ImVec2 c = map.to_points({walk_goal->x * 32.0f + 16.0f, walk_goal->y * 32.0f + 16.0f});
    if (map.inside(c)) {
      // Half a tile in points: 16 at zoom 2 and a scale of 2.
      const float half = 32.0f * map.camera.zoom / ppp / 2.0f;
      list.AddRect(ImVec2(c.x - half, c.y - half), ImVec2(c.x + half, c.y + half), toolkit_colour(k_walk_goal_colour),
                   2.0f, 0, 2.0f);
    }
  }

  const double seconds = std::chrono::duration<double>(scratch.now - app.frame.clock_start).count();
  Painter painter{list, font, map, app.shield_icons, app.skull_icons};
  // Blink and pulse are worked out once per frame, so the icons and glows of different creatures
  // keep time with each other.
  painter.blink = blink_on(app.frame.clock_ms());
  painter.pulse = glow_pulse(seconds);
  painter.info = hud->ui.creature_info;
  const assets::DatFile* things = app.thing_types.get();

  // The player first, then the others on the viewed floor.
  const PlayerState& player = app.frame.player;
  // An outfit still pending takes precedence over the current one, so the name is placed for the
  // new look already.
  const std::uint16_t player_look = player.pending_outfit ? player.pending_outfit->look_type : player.outfit.look_type;
  const std::array<float, 2> player_displacement =
      player.invisible ? k_no_displacement : displacement_of(things, player_look);
  // A creature with no recorded elevation counts as standing at ground height.
  const auto elevation_of = [&scratch](std::uint32_t id) {
    const auto it = scratch.creature_elevations.find(id);
    return it != scratch.creature_elevations.end() ? it->second : 0.0f;
  };
  if (!app.death_dialog_open) {
    // The camera's own position serves as the player's corner in place of creature_world(), which
    // keeps the name in step with the view while walking.
    const std::array<float, 2> world = player.camera_centre;
    const ImVec2 centre = map.to_points({world[0] + 16.0f, world[1] + 16.0f});
    if (map.inside(centre)) {
      const auto& stats = app.world_events.hud.stats;
      // Before the stats have arrived both values are 0, and health_fraction() and overlay_parts()
      // have to cope with a maximum of 0.
      const std::uint32_t hp = stats ? stats->health : 0;
      const std::uint32_t max_hp = stats ? stats->max_health : 0;
      const ImVec2 anchor = map.to_points(creature_anchor_world(world, player_displacement, scratch.player_elevation));
      painter.creature(anchor, true, app.game_frame.player_id, health_fraction(hp, max_hp), max_hp,
                       scratch.player_covered, app.world_events.own_shield, app.world_events.own_skull,
                       app.character_name, std::nullopt);
    }
  }
  for (const auto& [id, creature] : app.world_map.creatures) {
    if (static_cast<std::uint8_t>(creature.position.z) != floor) continue;
    // An invisible outfit hides the overlay only for ids from 0x40000000 up; below that the name
    // is still drawn.
    if (id >= 0x40000000u && creature.outfit.invisible) continue;
    const std::array<float, 2> world = creature_world(app, creature, scratch.now);
    // The middle of the tile decides whether the creature counts as in view, while the overlay
    // hangs from an anchor that also allows for displacement and elevation.
    if (!map.inside(map.to_points({world[0] + 16.0f, world[1] + 16.0f}))) continue;
    const ImVec2 anchor = map.to_points(
        creature_anchor_world(world, displacement_of(things, creature.outfit.looktype), elevation_of(id)));
    // Health comes as a percentage, so 45 becomes 0.45. The maximum is passed as 0, as no figure
    // for it is used for other creatures.
    painter.creature(anchor, false, id, creature.health / 100.0, 0, scratch.covered_creatures.contains(id),
                     creature.shield, creature.skull, creature.name, rarity_dot_colour(creature.creature_flag));
  }

  // Rising texts on the player's floor.
  for (const AnimatedTextEntry& text : app.world_events.animated_texts) {
    if (text.position.z != player.position.z) continue;
    const double age = std::chrono::duration<double>(scratch.now - text.created).count();
    const AnimatedTextLook look = animated_text_look(text.text, age, text.colour, text.level);
    // Tile (100, 100) gives world pixel (3215, 3197), just above the middle of the tile's top
    // edge. No inside test is made; the clip rectangle cuts texts beyond the world.
    const ImVec2 base = map.to_points({text.position.x * 32.0f + 15.0f, text.position.y * 32.0f - 3.0f});
    // A rising text is a number or a word; the server may send more, which shows its start.
    const std::string_view shown = ui::shown_name(text.text);
    const ImVec2 size = (font ? font : ImGui::GetFont())
                            ->CalcTextSizeA(k_text_size, FLT_MAX, 0.0f, shown.data(), shown.data() + shown.size());
    // The rise is added after the mapping, in points, so it does not grow with the zoom.
    const ImVec2 at(base.x + look.offset[0] - size.x / 2.0f, base.y + look.offset[1] - size.y / 2.0f);
    paint_outlined_text(list, font, k_text_size, at, IM_COL32(look.rgba[0], look.rgba[1], look.rgba[2], look.rgba[3]),
                        IM_COL32(0, 0, 0, look.alpha), shown);
  }

  // Speech, grouped by speaker, place and kind.
  ImFont* speech_font = font ? font : ImGui::GetFont();
  // Uses the font and size the lines are later drawn with, otherwise the stacked lines would
  // overlap or gape.
  const auto height = [speech_font](std::string_view t) {
    return speech_font->CalcTextSizeA(k_name_size, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).y;
  };
  for (const std::vector<std::size_t>& group : group_speech_entries(app.speech_texts)) {
    // The first entry stands for the group's speaker, place and kind, so a group must not be
    // empty.
    const SpeechBubble& first = app.speech_texts[group.front()];
    std::array<float, 2> displacement = k_no_displacement;
    float elevation = 0.0f;
    // Speech carries a name rather than an id, so the speaker is found by name, the player's own
    // first.
    if (first.speaker == app.character_name) {
      displacement = player_displacement;
      // The elevation applies only while the speaker is still on the tile where the words were
      // spoken, because the bubble stays on that tile when the speaker walks off.
      if (first.position == player.position) elevation = scratch.player_elevation;
    } else {
      // The first creature in this order with the speaker's name is taken; ids that have left the
      // map are passed over.
      for (const std::uint32_t id : app.interaction.creature_order) {
        const auto it = app.world_map.creatures.find(id);
        if (it != app.world_map.creatures.end() && it->second.name == first.speaker) {
          displacement = displacement_of(things, it->second.outfit.looktype);
          if (it->second.position == first.position) elevation = elevation_of(id);
          break;
        }
      }
    }
    const std::array<float, 2> world{first.position.x * 32.0f, first.position.y * 32.0f};
    const ImVec2 anchor = map.to_points(creature_anchor_world(world, displacement, elevation));
    const auto kind = static_cast<net::SpeakType>(first.speak_kind);
    // Only the start of each message that its bubble can show is copied.
    std::vector<std::string> messages;
    for (const std::size_t i : group) messages.emplace_back(speech_head(app.speech_texts[i].text));
    const ImU32 colour = toolkit_colour(speech_style(kind).colour);
    // The lines are laid out from 2 points above the anchor, the same height at which a name ends.
    for (const SpeechLine& line :
         speech_lines(speech_header(ui::shown_name(first.speaker), kind), messages, anchor.y - 2.0f, height)) {
      const ImVec2 size = speech_font->CalcTextSizeA(k_name_size, FLT_MAX, 0.0f, line.text.c_str());
      // A line's y is its top edge or its bottom edge depending on the flag. At y = 50 and a
      // height of 16, a bottom-anchored line starts at 34.
      const ImVec2 at(anchor.x - size.x / 2.0f, line.top_anchored ? line.y : line.y - size.y);
      paint_outlined_text(list, font, k_name_size, at, colour, IM_COL32(0, 0, 0, 255), line.text);
    }
  }
  list.PopClipRect();
  ImGui::End();
}

}  // namespace kavra::app::windows
