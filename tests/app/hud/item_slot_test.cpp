// Item slots drawn and used through the headless toolkit driver.
#include "app/hud/item_slot.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>

#include "app/hud/slot_colours.hpp"
#include "assets/custom_merge.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app::hud {
namespace {

// Registered in Pictures as a fluid pattern, so the count byte of a vial is not shown as a stack
// size: 13 on this id gives no number, while 13 on kArrows does.
constexpr std::uint16_t kVial = 2874;    // a fluid container
constexpr std::uint16_t kArrows = 3447;  // stackable

// The picture sources for the headless tests. The plain index stays empty and the patterns know
// one fluid item, kVial. That is enough because these tests check counts, colours and intents, not
// pixels.
struct Pictures {
  ui::ItemSpriteIndex plain;
  ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();
  Pictures() { ui::insert_fluid_pattern(patterns, kVial, 0, 0, 4, 2, ui::IconTexture{}); }
  ItemPictures view() const { return {plain, patterns}; }
};

// An item whose count byte is present, with both flags off and rarity 0. The first field says
// whether there is a count at all; when it is false the second field carries no meaning, as the
// "no count byte" case below shows.
SlotItem stack(std::uint16_t id, std::uint8_t count) { return SlotItem{true, count, id, false, false, 0}; }

// The session record holds an optional count, while SlotItem splits it into a flag and a value: 13
// becomes {true, 13} and an absent count becomes {false, 0}. The tier also moves, from third place
// in the record to last in SlotItem, so a mix-up of the two orders fails here.
TEST(SlotItemFrom, reads_count_flags_and_tier_of_the_session_record) {
  const net::SlotItem record{kArrows, std::uint8_t{13}, 4, true, false};
  EXPECT_EQ(slot_item_from(record), (SlotItem{true, 13, kArrows, true, false, 4}));
  const net::SlotItem plain{100, std::nullopt, 0, false, true};
  EXPECT_EQ(slot_item_from(plain), (SlotItem{false, 0, 100, false, true, 0}));
}

// Composed pictures from a fixed table.
class ComposedTable final : public ComposedItemPictures {
 public:
  explicit ComposedTable(ui::ItemSpriteIndex table) : table_(std::move(table)) {}
  // An id outside the table gives nullopt, which lets item_picture fall through to the plain
  // sprite. Item 3032 takes that path below.
  std::optional<ui::IconTexture> composed_picture(std::uint16_t item_id) override {
    const auto found = table_.find(item_id);
    return found == table_.end() ? std::nullopt : std::optional<ui::IconTexture>(found->second);
  }

 private:
  ui::ItemSpriteIndex table_;
};

// Item 3031 is in both sources, 3032 only among the plain sprites and 3033 in neither, so the
// results are composed, plain and none. The last check leaves out the composed source and gets the
// plain sprite for 3031 again.
TEST(ItemPicture, AComposedPictureComesBeforeTheFirstSprite) {
  // Only the addresses of these two ints matter: they serve as distinct texture ids to compare.
  int plain_texture = 0;
  int composed_texture = 0;
  ui::ItemSpriteIndex plain;
  plain[3031] = ui::IconTexture{&plain_texture};
  plain[3032] = ui::IconTexture{&plain_texture};
  ComposedTable composed({{3031, ui::IconTexture{&composed_texture}}});
  const ui::ItemPatternSprites patterns = ui::new_item_pattern_sprites();
  const ItemPictures pictures{plain, patterns, &composed};
  EXPECT_EQ(item_picture(pictures, 3031, false, 0)->texture_id, &composed_texture);
  EXPECT_EQ(item_picture(pictures, 3032, false, 0)->texture_id, &plain_texture);
  EXPECT_EQ(item_picture(pictures, 3033, false, 0), std::nullopt);
  EXPECT_EQ(item_picture(ItemPictures{plain, patterns}, 3031, false, 0)->texture_id, &plain_texture);
}

// Item 600 is in both tables and the name wins; 601 has only a description, which is then used;
// 602 is in neither and gives no text.
TEST(ItemHoverText, ThePacksNameWhenItNamesTheItemElseItsDescription) {
  const ItemTexts names = {{600, "Heavy Crate"}};
  const ItemTexts descriptions = {{600, "A crate of the old mines."}, {601, "Light as a feather."}};
  EXPECT_EQ(item_hover_text(600, names, descriptions), std::optional<std::string_view>{"Heavy Crate"});
  EXPECT_EQ(item_hover_text(601, names, descriptions), std::optional<std::string_view>{"Light as a feather."});
  EXPECT_EQ(item_hover_text(602, names, descriptions), std::nullopt);
}

// Only a scale above 0 and below 1 changes the rectangle. The slot is 40 wide with its centre at
// 40, so 0.5 leaves 20, from 30 to 50. No scale, 1.0, 1.5 and 0.0 keep the full slot, so a picture
// is neither enlarged past its slot nor shrunk to nothing.
TEST(ScaledPictureRect, AScaleBelowOneShrinksThePictureAboutTheSlotsCentre) {
  struct Case {
    std::optional<float> scale;
    ImVec2 min;
    ImVec2 max;
  };
  for (const Case& c :
       {Case{std::nullopt, {20, 20}, {60, 60}}, Case{0.5f, {30, 30}, {50, 50}}, Case{1.0f, {20, 20}, {60, 60}},
        Case{1.5f, {20, 20}, {60, 60}}, Case{0.0f, {20, 20}, {60, 60}}}) {
    const auto [min, max] = scaled_picture_rect(ImVec2(20, 20), ImVec2(60, 60), c.scale);
    // In a failure message, -1 stands for the case without a scale.
    EXPECT_EQ(min.x, c.min.x) << c.scale.value_or(-1);
    EXPECT_EQ(min.y, c.min.y) << c.scale.value_or(-1);
    EXPECT_EQ(max.x, c.max.x) << c.scale.value_or(-1);
    EXPECT_EQ(max.y, c.max.y) << c.scale.value_or(-1);
  }
}

// A number needs three things: a count byte that is present, an item that is not a fluid, and a
// count of at least 2. Each case that expects no number breaks just one of them. The rule is
// checked twice, in shown_count and in the text that is really drawn.
TEST(DrawItemSlot, shows_the_count_only_for_stacks_of_two_or_more) {
  const Pictures pictures;
  struct Case {
    const char* what;
    SlotItem item;
    std::optional<std::uint8_t> count;
  };
  const Case cases[] = {
      {"fluid with count byte 13", stack(kVial, 13), std::nullopt},
      {"stack of 13", stack(kArrows, 13), 13},
      {"stack of 1", stack(kArrows, 1), std::nullopt},
      {"no count byte", SlotItem{false, 13, kArrows, false, false, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_count(pictures.patterns, c.item), c.count) << c.what;
    test::UiDriver driver;
    driver.set_body([&] {
      // GetWindowDrawList needs a current window, so the slot is drawn between Begin and End
      // inside the driver's body.
      ImGui::Begin("slots");
      draw_item_slot(*ImGui::GetWindowDrawList(), pictures.view(), ImVec2(20, 20), ImVec2(52, 52), c.item, std::nullopt,
                     false);
      ImGui::End();
    });
    driver.frame();
    // Looking for "13" is enough, as it is the only number that a case expects to see.
    EXPECT_EQ(driver.has_widget("13"), c.count.has_value()) << c.what;
  }
}

// Tiers 1 and 5 are the ends of the valid range, 0 and 6 the first values outside it. The fill's
// alpha of 46 is 18 % of 255 (45.9, rounded). A valid tier must give both this fill and the full
// rarity colour of the outline.
TEST(DrawItemSlot, draws_a_rarity_frame_for_tiers_one_to_five_only) {
  const Pictures pictures;
  struct Case {
    std::uint8_t rarity;
    std::optional<std::uint32_t> fill;
  };
  const Case cases[] = {{0, std::nullopt}, {1, rgba32(15, 37, 16, 46)}, {5, rgba32(46, 38, 11, 46)}, {6, std::nullopt}};
  for (const Case& c : cases) {
    SlotItem item = stack(999, 1);  // no picture, no count
    item.rarity = c.rarity;
    std::vector<ImU32> colours;
    test::UiDriver driver;
    driver.set_body([&] {
      ImGui::Begin("slots");
      ImDrawList& painter = *ImGui::GetWindowDrawList();
      // Vertices already in the list belong to the window itself. Reading from this index on
      // leaves just those added by the slot.
      const int before = painter.VtxBuffer.Size;
      draw_item_slot(painter, pictures.view(), ImVec2(20, 20), ImVec2(52, 52), item, std::nullopt, false);
      // Clearing here keeps the colours of a single run, even if the body runs more than once.
      colours.clear();
      for (int i = before; i < painter.VtxBuffer.Size; ++i) colours.push_back(painter.VtxBuffer[i].col);
      ImGui::End();
    });
    driver.frame();
    // Without a frame the slot must add no vertices at all, as the item has no picture and no
    // count either. The early continue also keeps the lines below from dereferencing an empty fill
    // or rarity colour.
    if (!c.fill) {
      EXPECT_TRUE(colours.empty()) << int(c.rarity);
      continue;
    }
    EXPECT_NE(std::find(colours.begin(), colours.end(), *c.fill), colours.end()) << int(c.rarity);
    EXPECT_NE(std::find(colours.begin(), colours.end(), *rarity_color32(c.rarity)), colours.end()) << int(c.rarity);
  }
}

// Ten equipment slots in a row and the caller's look-chord bookkeeping.
class InventorySlots : public ::testing::Test {
 protected:
  // Slots 3 and 6 to 9 stay empty as drop targets. The first frame runs here because the toolkit
  // finds the hovered window from the windows of the frame before, so the slots must exist before
  // a test moves the pointer. All members, also those declared after the driver, are already built
  // at this point.
  InventorySlots() {
    items[0] = stack(kArrows, 13);
    items[1] = SlotItem{false, 0, 3264, false, false, 0};
    items[2] = SlotItem{false, 0, 2854, false, false, 0};
    items[4] = SlotItem{false, 0, 3357, true, false, 0};
    items[5] = SlotItem{false, 0, 3410, false, false, 0};
    driver.set_body([this] { body(); });
    driver.frame();
  }

  void body() {
    const ImGuiIO& io = ImGui::GetIO();
    // The chord is on while both buttons are down. chord_used brings in what earlier frames did;
    // chord.used starts as false and reports whether a slot used the chord in this frame.
    LookChord chord{io.MouseDown[0] && io.MouseDown[1], chord_used, false};
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(600, 200));
    // The window is fixed at the origin and cannot be moved, so slot_min gives screen positions
    // and a drag that starts on a slot does not pull the window along.
    ImGui::Begin("inventory", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    for (std::uint8_t slot = 0; slot < 10; ++slot) {
      const ImVec2 min = slot_min(slot);
      draw_inventory_slot(pictures.view(), {}, min, ImVec2(min.x + 32, min.y + 32), slot, items[slot], std::nullopt,
                          in_forge[slot], chord, intents);
    }
    ImGui::End();
    // This runs after the slots are drawn, so the frame in which the last button goes up still
    // sees chord_used as true and its release is not taken for a click. Clearing waits until both
    // buttons are up; letting go of just one keeps the chord marked as used.
    chord_used = chord_used || chord.used;
    if (!io.MouseDown[0] && !io.MouseDown[1]) chord_used = false;
  }

  // Slots are 32 wide and start 40 apart, which leaves a gap of 8: slot 0 covers 20 to 52 and slot
  // 1 starts at 60.
  static ImVec2 slot_min(int slot) { return ImVec2(20.0f + 40.0f * static_cast<float>(slot), 20.0f); }
  static ImVec2 slot_centre(int slot) { return ImVec2(slot_min(slot).x + 16, slot_min(slot).y + 16); }

  void move_to(int slot, float dx = 0.0f) { driver.move_pointer(slot_centre(slot).x + dx, slot_centre(slot).y); }

  // The press gets a frame of its own on the source slot. The step of 10 then passes the toolkit's
  // default drag threshold of 6 yet stays inside the slot, whose edge is 16 from its centre, so
  // the drag begins on the source. Even drag(0, 0) is therefore a real drag and not a click.
  void drag(int from, int to) {
    move_to(from);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    move_to(from, 10.0f);
    driver.frame(2);
    move_to(to);
    driver.frame(2);
    driver.pointer_up();
    driver.frame(2);
  }

  void secondary_click(int slot) {
    move_to(slot);
    driver.frame();
    driver.pointer_down(1);
    driver.frame();
    driver.pointer_up(1);
    driver.frame(2);
  }

  // Hands over the intents and empties the list, so each check sees only what happened since the
  // last one.
  std::vector<UiIntent> take() { return std::exchange(intents, {}); }

  test::UiDriver driver;
  Pictures pictures;
  std::array<std::optional<SlotItem>, 10> items{};
  std::array<bool, 10> in_forge{};
  bool chord_used = false;
  std::vector<UiIntent> intents;
};

using net::ItemLocation;

// The intents are recorded but not carried out, so slot 0 still holds its 13 arrows for the later
// drags. The amount moved is the count, or 1 for an item without a count byte.
TEST_F(InventorySlots, dropping_moves_the_item_except_onto_its_own_or_a_forge_slot) {
  drag(0, 3);
  EXPECT_EQ(
      take(),
      (std::vector<UiIntent>{intent::MoveItem{13, kArrows, ItemLocation::inventory(0), ItemLocation::inventory(3)}}));
  drag(1, 6);  // no count byte: one item
  EXPECT_EQ(take(),
            (std::vector<UiIntent>{intent::MoveItem{1, 3264, ItemLocation::inventory(1), ItemLocation::inventory(6)}}));
  drag(0, 0);
  EXPECT_EQ(take(), std::vector<UiIntent>{});
  in_forge[7] = true;
  drag(0, 7);
  EXPECT_EQ(take(), std::vector<UiIntent>{});
}

// The intents must come in the order of the input: a primary click on slot 1, a secondary click on
// it, then Ctrl with a secondary click on slot 5, whose menu opens at the pointer. Item 2854 in
// slot 2 and the empty slot 3 add nothing.
TEST_F(InventorySlots, clicks_give_item_click_use_and_the_menu) {
  driver.click("inventory_slot 1");
  secondary_click(1);
  secondary_click(2);  // slot 2's caller handles a plain secondary click
  driver.key_down(SDL_SCANCODE_LCTRL, ui::KeyModifiers{.ctrl = true});
  secondary_click(5);
  driver.key_up(SDL_SCANCODE_LCTRL);
  driver.frame();
  driver.click("inventory_slot 3");  // empty
  EXPECT_EQ(take(), (std::vector<UiIntent>{
                        intent::ItemClick{3264, ItemLocation::inventory(1)},
                        intent::UseItem{3264, ItemLocation::inventory(1)},
                        intent::ItemMenu{3410, 5, slot_centre(5).x, slot_centre(5).y},
                    }));
}

// The left button goes down first and the right one joins it. Both are held for three frames but
// only one look may result. They are then released in separate frames, and neither release may add
// an ItemClick or a UseItem.
TEST_F(InventorySlots, the_look_chord_looks_once_and_its_release_clicks_nothing) {
  move_to(4);
  driver.frame();
  driver.pointer_down(0);
  driver.frame();
  driver.pointer_down(1);
  driver.frame(3);
  driver.pointer_up(0);
  driver.frame();
  driver.pointer_up(1);
  driver.frame(2);
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::LookItem{3357, ItemLocation::inventory(4)}}));
  // The next plain click acts again.
  driver.click("inventory_slot 4");
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::ItemClick{3357, ItemLocation::inventory(4)}}));
}

// The primary click and the drag to slot 6 leave no intent; only the secondary click gives one.
TEST_F(InventorySlots, an_item_in_the_forge_says_so_and_only_takes_secondary_clicks) {
  in_forge[5] = true;
  move_to(5);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget(k_in_forge_hover_text));
  driver.click("inventory_slot 5");
  drag(5, 6);
  secondary_click(5);
  EXPECT_EQ(take(), (std::vector<UiIntent>{intent::UseItem{3410, ItemLocation::inventory(5)}}));
}

TEST_F(InventorySlots, an_item_the_pack_names_shows_its_name_on_hover) {
  // A failed offer ends the test here, as the hover checks would say nothing without the name.
  ASSERT_TRUE(assets::offer_custom_item_names({{3410, "Crystal Wand"}}));
  move_to(5);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Crystal Wand"));
  move_to(1);
  driver.frame(2);
  EXPECT_FALSE(driver.has_widget("Crystal Wand"));
}

// Slot 4 holds the only item with its first flag set, and that flag brings up the text. Slot 5
// shows that it goes away on an item without the flag.
TEST_F(InventorySlots, an_imbued_item_names_the_amulet_on_hover) {
  move_to(4);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget(k_imbued_hover_text));
  move_to(5);
  driver.frame(2);
  EXPECT_FALSE(driver.has_widget(k_imbued_hover_text));
}

}  // namespace
}  // namespace kavra::app::hud
