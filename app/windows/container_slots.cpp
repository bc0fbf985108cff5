/*
 * Runs the slot grid of one container: each slot is laid out, drawn, and then has its clicks,
 * chords, drags and drops turned into network requests or into changes of the shared
 * ContainerSlotContext. Because the slots share that context, a look chord or a waiting use-with
 * set by one slot is seen by those handled after it. For a filled slot the drag source is offered
 * before the clicks are handled; the drop target comes last and also serves empty slots. The flag
 * and menu helpers work from their arguments alone.
 */
#include "app/windows/container_slots.hpp"

#include <imgui_internal.h>

#include <cstring>
#include <string>

#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {

namespace {

namespace ca = context_action;

constexpr ImU32 k_slot_fill = IM_COL32(40, 40, 40, 255);

// Gives the item dropped on the last submitted item, so it has to run while the slot still is that
// item. Accepting without flags yields the payload only once the button is released; a drag merely
// hovering gives none.
std::optional<hud::ItemDrag> released_drag() {
  if (!ImGui::BeginDragDropTarget()) return std::nullopt;
  std::optional<hud::ItemDrag> drag;
  if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(hud::k_item_drag_payload)) {
    hud::ItemDrag value;
    // The payload is an untyped byte buffer owned by the toolkit, so the value is copied out
    // instead of kept by pointer.
    std::memcpy(&value, payload->Data, sizeof value);
    drag = value;
  }
  ImGui::EndDragDropTarget();
  return drag;
}

// Whether the other button went down while the slot `id` was held (a look chord). The toolkit
// remembers it for the slot until the press ends, so the release that ends the chord clicks
// nothing even when the shared chord flag was already cleared in this frame, as both buttons came
// up, by the container windows or by the inventory drawn before them.
bool chord_joined(ImGuiID id, bool held) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGuiStorage& memory = *ImGui::GetStateStorage();
  // Seeding the hash with the slot's id gives each slot its own flag in the window's storage.
  const ImGuiID key = ImHashStr("container_slot_chord", 0, id);
  const bool both_down = io.MouseDown[ImGuiMouseButton_Left] && io.MouseDown[ImGuiMouseButton_Right];
  const bool remembered = memory.GetBool(key, false);
  // A fresh activation discards a flag left from an earlier press. In the release frame held is
  // already false, but the remembered flag still makes this true, which suppresses the click.
  const bool joined = (remembered && !ImGui::IsItemActivated()) || (held && both_down);
  // Stored after joined is computed: the release frame still reports the chord and only then
  // clears the flag.
  if ((held && joined) != remembered) memory.SetBool(key, held && joined);
  return joined;
}

// Notes the slot, item and time in last_action along with the request; there is one such record,
// so a later open or use replaces it.
void open_in_place(ContainerSlotContext& context, std::uint8_t container, std::uint8_t slot, std::uint16_t item_id) {
  context.last_action = PendingContainerOpen{true, net::ItemLocation::container(container, slot), item_id, context.now};
  context.net.open_container_in_window(container, slot, item_id);
}

// One slot's clicks, chord and menu, for a slot holding `cell`.
void act_on_slot(const net::OpenContainer& container, std::uint8_t s, const net::SlotItem& cell, bool in_forge,
                 bool pressed, bool hovered, ContainerSlotContext& context) {
  const net::ItemLocation here = net::ItemLocation::container(container.index, s);
  const std::uint16_t id = cell.item_id;
  const SlotItemFlags flags = slot_item_flags(context.things, id);
  const ImGuiIO& io = ImGui::GetIO();

  // Setting chord_used limits the chord to one look, however many frames the buttons stay down;
  // show_container_windows clears it once both are up.
  if (io.MouseDown[ImGuiMouseButton_Left] && io.MouseDown[ImGuiMouseButton_Right] && !context.chord_used && hovered) {
    context.chord_used = true;
    context.net.look(here, id);
  }
  if (context.chord_used || context.chord_used_before || !pressed) return;
  // A release that ends a drag is a drop, not a click.
  if (ImGui::GetDragDropPayload() != nullptr) return;

  // The button behaviour reports a click of either button as pressed on release, so the button
  // released in this frame tells them apart.
  if (ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
    if (!context.pending_use_with) {
      if (flags.container && !in_forge) open_in_place(context, container.index, s, id);
      return;
    }
    // The exchange clears the waiting use-with before the forge checks, so a left click on a
    // filled slot ends it even when no request goes out.
    const PendingThing source = *std::exchange(context.pending_use_with, std::nullopt);
    // The source may have entered the forge since the use-with began, so both ends are checked
    // here.
    const bool source_held = context.forge != nullptr && forge_holds_item(*context.forge, source.location);
    if (!in_forge && !source_held) context.net.use_with(source.location, source.item_id, here, id);
    return;
  }
  if (!ImGui::IsMouseReleased(ImGuiMouseButton_Right)) return;
  if (io.KeyCtrl) {
    if (!ImGui::IsMousePosValid()) return;
    context.context_menu =
        ContextMenu{container_slot_menu(container, s, cell, flags, in_forge), io.MousePos.x, io.MousePos.y};
    return;
  }
  // Comes before the item-type cases: with the forge open, a right click toggles even a container
  // or a multi-use item there instead of opening or using it.
  if (context.forge != nullptr) {
    toggle_forge_item(*context.forge, here, id);
  } else if (flags.container) {
    open_in_place(context, container.index, s, id);
  } else if (flags.multi_use) {
    // Sends nothing yet; a later left click on a filled slot supplies the target.
    context.pending_use_with = PendingThing{here, id};
  } else {
    context.last_action = PendingContainerOpen{false, here, id, context.now};
    context.net.use_item(here, id);
  }
}

}  // namespace

// An item without flags counts as plain: its menu offers "Use", and a right click outside the
// forge uses it directly.
SlotItemFlags slot_item_flags(const assets::DatFile& things, std::uint16_t item_id) {
  const assets::ThingType* type = item_id >= 100 ? things.item(item_id) : nullptr;
  if (type == nullptr) return {};
  return {type->container, type->pickupable, type->multi_use};
}

// For example, a pickupable container inside a container with a parent gets Look, Open, Open in
// new window, a separator, Trade with ... and Move up; a fixed plain item in a root container gets
// just Look and Use.
std::vector<ContextMenuEntry> container_slot_menu(const net::OpenContainer& container, std::uint8_t slot,
                                                  const net::SlotItem& cell, const SlotItemFlags& flags,
                                                  bool in_forge) {
  const net::ItemLocation here = net::ItemLocation::container(container.index, slot);
  const std::uint16_t id = cell.item_id;
  std::vector<ContextMenuEntry> entries;
  const auto add = [&](const char* label, ContextAction action) {
    entries.push_back({std::string(label), std::move(action)});
  };
  add("Look", ca::LookAt{id, here});
  if (in_forge) return entries;
  if (flags.container) {
    add("Open", ca::OpenInSameWindow{container.index, slot, id});
    add("Open in new window", ca::UseAt{id, here});
  } else if (flags.multi_use) {
    add("Use with ...", ca::UseWith{id, here});
  } else {
    add("Use", ca::UseAt{id, here});
  }
  // The condition joins those of the two entries below, so the separator never ends the menu.
  if (flags.pickupable || container.has_parent) entries.push_back({std::nullopt, ca::LookAt{id, here}});
  if (flags.pickupable) add("Trade with ...", ca::TradeWith{id, here});
  if (container.has_parent) {
    add("Move up", ca::MoveInContainer{container.index, slot, cell.count.value_or(1), id});
  }
  return entries;
}

// Reads the toolkit's live payload, checking type and size before the bytes are copied as an
// ItemDrag. A drag that began outside a container slot gives none.
ContainerDragSource current_container_drag() {
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  if (payload == nullptr || !payload->IsDataType(hud::k_item_drag_payload) ||
      payload->DataSize != static_cast<int>(sizeof(hud::ItemDrag))) {
    return std::nullopt;
  }
  hud::ItemDrag drag;
  std::memcpy(&drag, payload->Data, sizeof drag);
  const auto* from = std::get_if<net::ItemLocation::Container>(&drag.from.where);
  if (from == nullptr) return std::nullopt;
  return std::pair{from->container, from->slot};
}

void container_item_slots(const net::OpenContainer& container, ContainerSlotContext& context) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Pushed and popped outside the loop, so skipping a slot with continue leaves the style stack
  // balanced.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(k_container_slot_gap, k_container_slot_gap));
  for (int s = 0; s < container.capacity; ++s) {
    const auto slot = static_cast<std::uint8_t>(s);
    const net::ItemLocation here = net::ItemLocation::container(container.index, slot);
    if (s % k_container_columns != 0) ImGui::SameLine();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + k_container_slot_size, min.y + k_container_slot_size);
    const ImRect bb(min, max);
    // Takes up the slot's space before the visibility test, so slots scrolled out of view still
    // count towards the scroll height.
    ImGui::ItemSize(bb);
    // Popped right after the id is made, before the continue below could leave it on the stack.
    ImGui::PushID("container_slot");
    const ImGuiID id = window->GetID(s);
    ImGui::PopID();
    if (!ImGui::ItemAdd(bb, id)) continue;
    bool hovered = false;
    bool held = false;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hovered, &held,
                                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    // Must follow the button behaviour directly, since it asks about the last item; it runs for
    // empty slots too.
    const bool chord_press = chord_joined(id, held);
    ui::note_item("container_slot " + std::to_string(container.index) + "." + std::to_string(s));
    ImDrawList& painter = *ImGui::GetWindowDrawList();
    painter.AddRectFilled(min, max, k_slot_fill, 2.0f);

    // While its item is dragged the slot draws empty; it stays the drag's source all the same.
    const bool dragged_here = context.drag_source == std::pair{container.index, slot};
    // The item list can be shorter than the capacity. With 3 items in 20 slots, slots 3 to 19 have
    // no cell and only accept drops.
    const net::SlotItem* cell = s < static_cast<int>(container.items.size()) ? &container.items[s] : nullptr;
    if (cell != nullptr) {
      const bool in_forge = context.forge != nullptr && forge_holds_item(*context.forge, here);
      hud::SlotItem shown = hud::slot_item_from(*cell);
      if (context.forge_target == std::pair{container.index, slot}) shown.highlight = true;
      // The forge text wins over the item's own text, and the imbued text shows only when neither
      // applies.
      if (hovered && !dragged_here) {
        if (in_forge) {
          ui::hover_text(hud::k_in_forge_hover_text);
        } else if (const auto text = hud::item_hover_text(cell->item_id, context.names, context.descriptions)) {
          ui::hover_text(*text);
        } else if (shown.imbued) {
          ui::hover_text(hud::k_imbued_hover_text);
        }
      }
      std::optional<std::uint32_t> badge;
      if (const auto found = context.badges.find({container.index, slot}); found != context.badges.end()) {
        badge = found->second;
      }
      if (!dragged_here) hud::draw_item_slot(painter, context.pictures, min, max, shown, badge, in_forge);
      if (!in_forge && !context.dead && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
        const hud::ItemDrag drag{here, cell->item_id, cell->count.value_or(1)};
        // The toolkit copies the bytes, so the local drag need not outlive this block.
        ImGui::SetDragDropPayload(hud::k_item_drag_payload, &drag, sizeof drag);
        ImGui::EndDragDropSource();
      }
      if (!context.dead && !dragged_here) {
        // A chord removes only the click; the call is still made because the look itself happens
        // inside it.
        act_on_slot(container, slot, *cell, in_forge, pressed && !chord_press, hovered, context);
      }
    }
    if (const std::optional<hud::ItemDrag> drop = released_drag()) {
      // An item dropped back on its own slot stays put without a request.
      if (drop->from != here && !context.dead) {
        move_thing(context.net, context.forge, context.things, context.move_prompt, ImGui::GetIO().KeyCtrl, drop->from,
                   here, drop->item_id, drop->count);
      }
    }
  }
  ImGui::PopStyleVar();
}

}  // namespace kavra::app
