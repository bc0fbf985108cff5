/*
 * Connects the battle list to the application: it gathers the frame's inputs, runs the panel, then
 * carries out what the player did. show_battle_list_of is the entry point; it converts the game
 * view to ImGui points, lends the panel references to the saved settings and hands the outputs to
 * act_on_battle_list, which sends the network requests and updates the targets. Row pictures come
 * from a painter object built anew each frame, while the textures it draws are cached in the
 * application. The settings are copied to the panel records last, after the body may have changed
 * them.
 */
#include "app/windows/battle_list_app.hpp"

#include <imgui.h>

#include <algorithm>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/creature_portraits.hpp"
#include "app/windows/game_view_pointer_input.hpp"
#include "app/windows/side_panel_window.hpp"

namespace kavra::app {

namespace {

// A linear search by id; the result points into the outfit list, and is null for an unknown
// looktype.
const assets::ThingType* outfit_type(const assets::DatFile& things, std::uint16_t looktype) {
  const auto found = std::ranges::find(things.outfits, looktype, &assets::ThingType::id);
  return found == things.outfits.end() ? nullptr : &*found;
}

void paint_icon(ImDrawList& painter, const ui::IconTexture& icon, ImVec2 min, ImVec2 max) {
  painter.AddImage(icon.texture_id, min, max, ImVec2(icon.uv[0], icon.uv[1]), ImVec2(icon.uv[2], icon.uv[3]));
}

// Picks a picture for a creature by its outfit: swirl, item icon, composed portrait, coloured cell
// or plain outfit icon. It holds references to the application and the icon index, so it must not
// outlive the frame's call.
class RowPortraits {
 public:
  RowPortraits(App& app, const ui::ItemSpriteIndex& item_icons)
      : app_(app),
        item_icons_(item_icons),
        swirl_(app.item_textures.swirl_icon()),
        frame_(ImGui::GetFrameCount()),
        maker_{*app.thing_types, app.sprites,
               [&app](std::string name, const ui::RgbaImage& image) {
                 return app.ui_textures->register_ui_texture(std::move(name), image);
               },
               app.game_lists.retired_portraits, frame_} {
    // Runs once per frame, before any row is painted, with the same frame number the portrait
    // maker gets.
    release_retired_textures(app.game_lists.retired_portraits, frame_);
  }

  void paint(ImDrawList& painter, const net::CreatureInfo& creature, ImVec2 min, ImVec2 max) {
    const net::Outfit& look = creature.outfit;
    if (look.invisible) {
      if (swirl_) painter.AddImage(swirl_.id(), min, max);
      return;
    }
    // Looktype 0 means the creature looks like an item; without an icon for that item, the outfit
    // icon of looktype 0 is tried.
    if (look.looktype == 0) {
      if (!item_icon(painter, look.item_look, min, max)) outfit_icon(painter, look.looktype, min, max);
      return;
    }
    const OutfitColours colours{look.head, look.body, look.legs, look.feet};
    const assets::ThingType* type = outfit_type(*app_.thing_types, look.looktype);
    // Outfits larger than one tile need their parts put together first. If that yields no picture
    // the square stays empty, with no fallback to the plain icon.
    if (type != nullptr && (type->width > 1 || type->height > 1)) {
      const auto portrait = composed_portrait(app_.portrait_textures, maker_, {colours, look.looktype, 0});
      if (!portrait || portrait->width <= 0.0f || portrait->height <= 0.0f) return;
      // The larger side fills the square; the picture is centred in it.
      const float scale = (max.x - min.x) / std::max(portrait->width, portrait->height);
      // A 64 by 32 portrait in an 18-point square has scale 0.28125, so it is drawn 18 by 9 and
      // moved down by 4.5.
      const ImVec2 size(portrait->width * scale, portrait->height * scale);
      const ImVec2 at(min.x + (max.x - min.x - size.x) / 2.0f, min.y + (max.y - min.y - size.y) / 2.0f);
      painter.AddImage(portrait->texture.id(), at, ImVec2(at.x + size.x, at.y + size.y));
      return;
    }
    // Outfits of several layers are drawn in the creature's own colours; when no cell can be had,
    // the plain icon below is used.
    if (type != nullptr && type->layers > 1) {
      if (const auto cell = cell_portrait(app_.player_portrait_textures, maker_, look.looktype, colours)) {
        painter.AddImage(cell->texture.id(), min, max, ImVec2(cell->uv[0], cell->uv[1]),
                         ImVec2(cell->uv[2], cell->uv[3]));
        return;
      }
    }
    outfit_icon(painter, look.looktype, min, max);
  }

 private:
  bool item_icon(ImDrawList& painter, std::uint16_t item_id, ImVec2 min, ImVec2 max) {
    const auto found = item_icons_.find(item_id);
    if (found == item_icons_.end()) return false;
    paint_icon(painter, found->second, min, max);
    return true;
  }

  void outfit_icon(ImDrawList& painter, std::uint16_t looktype, ImVec2 min, ImVec2 max) {
    const auto found = app_.outfit_icons.find(looktype);
    if (found != app_.outfit_icons.end()) paint_icon(painter, found->second, min, max);
  }

  // Members are initialised in the order declared here, and maker_ is built from frame_, so frame_
  // must stay above it.
  App& app_;
  const ui::ItemSpriteIndex& item_icons_;
  const UiTextureHandle& swirl_;
  int frame_;
  PortraitMaker maker_;
};

}  // namespace

void act_on_battle_list(const BattleListOutputs& out, BattleTargets& targets, AskedIds& asked, net::NetClient& net) {
  // Only ids from k_first_monster_id on are accepted; a click on a player's row leaves the
  // use-with waiting.
  if (out.use_with_target && *out.use_with_target >= k_first_monster_id) {
    // The waiting use is taken out before the forge is checked, so an item held by the forge ends
    // the use without sending anything.
    const std::optional<PendingThing> pending = std::exchange(targets.pending_use_with, std::nullopt);
    if (pending && !(targets.forge != nullptr && forge_holds_item(*targets.forge, pending->location))) {
      net.use_on_creature(pending->location, pending->item_id, *out.use_with_target);
    }
  }
  // The player's own row never starts an attack.
  if (out.attack_toggle && *out.attack_toggle != targets.player_id) {
    const std::uint32_t id = *out.attack_toggle;
    if (targets.attack_target == id) {
      // Id 0 tells the server to stop attacking; the follow target is dropped along with the
      // attack.
      net.attack(0);
      targets.attack_target.reset();
      targets.follow_target.reset();
    } else {
      net.attack(id);
      targets.attack_target = id;
      // The follow record keeps no chase mode: without chase nothing is followed.
      if (targets.chase) {
        targets.follow_target = id;
      } else {
        targets.follow_target.reset();
      }
    }
  }
  if (!out.needing_details.empty()) {
    // Ids beyond the limit are not marked as asked, so the filter reports them again next frame
    // while they are still in view, and they go out in later batches.
    const std::size_t sent = std::min(out.needing_details.size(), k_vocation_request_limit);
    std::vector<std::uint32_t> ids(out.needing_details.begin(),
                                   out.needing_details.begin() + static_cast<std::ptrdiff_t>(sent));
    // Must come before the send, which moves the ids away and would leave nothing to record.
    asked.insert(ids.begin(), ids.end());
    net.custom_fb(std::move(ids));
  }
}

void show_battle_list_of(App& app, const FrameScratch& scratch) {
  ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr || !app.net || !app.thing_types || !app.ui_textures) return;
  BattleListState& state = app.game_lists.battle;
  SidePanelWindow& saved = app.panels.battle_list;

  std::optional<BattleView> view;
  if (scratch.game_view_rect) {
    // The view rectangle is in framebuffer pixels and ImGui works in points. At a scale of 2, a
    // width of 800 becomes 400 and a zoom of 3 becomes 1.5. A scale of zero counts as 1 to avoid
    // dividing by it.
    const float ppp = ImGui::GetIO().DisplayFramebufferScale.x > 0.0f ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    const ui::Rect& px = *scratch.game_view_rect;
    const windows::ViewCamera camera = windows::view_camera_of(app, scratch);
    view = BattleView{
        px.left / ppp,    px.top / ppp, px.width() / ppp, px.height() / ppp, {camera.centre[0], camera.centre[1]},
        camera.zoom / ppp};
  }
  // The painter callback in the inputs captures this object by reference, so it has to live until
  // the panel body has run.
  RowPortraits portraits(app, hud->item_first_sprites);
  const BattleListInputs inputs{saved.opacity,
                                app.battle_sort,
                                app.battle_filter,
                                state.appearances,
                                state.next_appearance,
                                app.window_states.id_values,
                                state.asked,
                                app.world_map.creatures,
                                app.interaction.creature_order,
                                static_cast<std::uint8_t>(scratch.player_position.z),
                                view,
                                scratch.player_position,
                                app.attack_target,
                                app.follow_target,
                                scratch.hovered_creature,
                                app.interaction.pending_use_with.has_value(),
                                [&portraits](ImDrawList& painter, const net::CreatureInfo& creature, ImVec2 min,
                                             ImVec2 max) { portraits.paint(painter, creature, min, max); },
                                app.ui_context ? app.ui_context->fonts.body : nullptr};

  SidePanelPlacement placement = default_panel_placement(kBattleListWindow);
  // A saved position or size replaces the default one, each on its own.
  if (saved.pos) placement.position = ImVec2(saved.pos->x, saved.pos->y);
  if (saved.size) placement.size = ImVec2(saved.size->x, saved.size->y);
  placement.size_chosen = saved.size.has_value();
  placement.min_content_width = 112.0f;
  placement.max_height = 400.0f;
  BattleListOutputs out;
  // When the panel body is skipped the outputs keep their defaults, so nothing is sent below and
  // the highlight is cleared. end_side_panel is called in both cases.
  if (begin_side_panel(kBattleListWindow, saved.opacity, placement)) battle_list_window_body(inputs, out);
  end_side_panel();

  BattleTargets targets{app.attack_target,
                        app.follow_target,
                        app.interaction.pending_use_with,
                        app.interaction.forge ? &*app.interaction.forge : nullptr,
                        hud->chase,
                        app.game_frame.player_id};
  // Runs after the rows are drawn, so a new target is outlined from the next frame on.
  act_on_battle_list(out, targets, state.asked, *app.net);
  state.highlighted = out.highlighted;
  if (out.closed) saved.open = false;
  // The layout file keeps the sort and the filter.
  PanelWindows& panels = app.panels;
  panels.battle_sort = battle_sort_key(app.battle_sort);
  panels.battle_sort_ascending = app.battle_sort.direction == 0;
  panels.battle_show_players = app.battle_filter.show_players;
  panels.battle_show_monsters = app.battle_filter.show_monsters;
  panels.battle_vocations = app.battle_filter.vocations;
  panels.battle_skull = app.battle_filter.skull;
}

}  // namespace kavra::app
