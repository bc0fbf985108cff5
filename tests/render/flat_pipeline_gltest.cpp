// The flat-quad pipeline drawn into small targets and read back.
#include "render/flat_pipeline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "render/camera.hpp"
#include "tests/gpu/fixture.hpp"

namespace kavra::render {
namespace {

// Holds one camera and one pipeline built on the same bind group layout. A test uploads a list to
// the pipeline, then calls draw, which renders whatever was uploaded last and returns the target's
// bytes.
class FlatPipelineTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // lines below would run without a usable device.
    if (HasFatalFailure()) return;
    camera_layout = camera_bind_group_layout(device);
    camera = Camera::create(device, camera_layout);
    pipeline.emplace(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
  }

  // Draws the uploaded list into a cleared size × size target whose top-left corner shows world
  // point (origin, origin), one pixel per world unit, and reads it back.
  std::vector<std::uint8_t> draw(std::uint32_t size, float origin) {
    camera.viewport = {static_cast<float>(size), static_cast<float>(size)};
    camera.zoom = 1.0f;
    // The camera position is the centre of the view, so half the size is added: size 48 and origin
    // −8 give 16, and the view spans −8 to 40.
    camera.position = {origin + size * 0.5f, origin + size * 0.5f};
    camera.write(queue);
    const gpu::Texture target = make_target(size, size);
    auto encoder = device.create_command_encoder();
    {
      // The inner block ends the pass before the encoder is finished below.
      gpu::RenderPass pass = encoder.begin_render_pass(
          {"flat test pass", {{target.create_view(), {gpu::LoadOp::clear(gpu::Color::transparent())}}}});
      pipeline->draw(pass, camera);
    }
    queue.submit(encoder.finish());
    return read(target);
  }

  gpu::BindGroupLayout camera_layout;
  Camera camera;
  // Optional because it can only be built once the base SetUp has provided the device.
  std::optional<FlatQuadPipeline> pipeline;
};

TEST_F(FlatPipelineTest, InstanceAtOriginCoversFourUnitsBeyondItsTileOnEverySide) {
  const std::vector<FlatInstance> list = {{{0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}}};
  pipeline->upload(device, queue, list);
  // Pixel p of the target is world −8 + p; the square spans world −4..36, pixels 4..43.
  const auto pixels = draw(48, -8.0f);
  // The diagonal touches the first, an inner and the last covered pixel in both directions; the
  // second check runs along the top row, 4.
  for (std::uint32_t p : {4u, 20u, 43u}) {
    EXPECT_EQ(pixel(pixels, 48, p, p), (std::vector<int>{255, 0, 0, 255})) << p;
    EXPECT_EQ(pixel(pixels, 48, p, 4), (std::vector<int>{255, 0, 0, 255})) << p;
  }
  // 3 and 44 are the nearest pixels outside the square, so an error of one pixel on a side shows
  // up.
  for (std::uint32_t p : {3u, 44u}) {
    EXPECT_EQ(pixel(pixels, 48, p, 20), (std::vector<int>{0, 0, 0, 0})) << p;
    EXPECT_EQ(pixel(pixels, 48, 20, p), (std::vector<int>{0, 0, 0, 0})) << p;
  }
}

TEST_F(FlatPipelineTest, TintReplacesTheTargetIncludingAlpha) {
  const std::vector<FlatInstance> list = {{{0.0f, 0.0f}, {0.2f, 0.4f, 0.6f, 0.5f}}};
  pipeline->upload(device, queue, list);
  const auto pixels = draw(32, 0.0f);
  // The tint times 255, with 127.5 becoming 128. Scaling the colour by its alpha would have given
  // a red of about 26 instead of 51.
  EXPECT_EQ(pixel(pixels, 32, 16, 16), (std::vector<int>{51, 102, 153, 128}));
}

TEST_F(FlatPipelineTest, EmptyUploadDrawsNothingAndIgnoresInstanceWrites) {
  const std::vector<FlatInstance> one = {{{0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}};
  pipeline->upload(device, queue, one);
  pipeline->upload(device, queue, {});
  EXPECT_EQ(pipeline->count(), 0u);
  EXPECT_EQ(pipeline->capacity(), 1u);  // the buffer never shrinks
  // Index 0 still fits the buffer but not the count, which is 0. The write is ignored and the
  // cleared target stays transparent.
  pipeline->write_instance(queue, 0, {{0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f}});
  const auto pixels = draw(32, 0.0f);
  EXPECT_EQ(pixel(pixels, 32, 16, 16), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(FlatPipelineTest, WriteInstanceChangesOneSquareInPlace) {
  const std::vector<FlatInstance> list = {
      {{0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
      {{64.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}},
  };
  // The squares cover x from −4 to 36 and from 60 to 100, so the pixels at x 16 and 80 each belong
  // to one of them.
  pipeline->upload(device, queue, list);
  pipeline->write_instance(queue, 1, {{64.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 1.0f}});
  // Placed over the first square on purpose: if it were drawn, the pixel at (16, 16) would turn
  // green.
  pipeline->write_instance(queue, 2, {{0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 1.0f}});  // beyond count: ignored
  const auto pixels = draw(128, 0.0f);
  EXPECT_EQ(pixel(pixels, 128, 16, 16), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(pixels, 128, 80, 16), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(FlatPipelineTest, InstanceBufferGrowsToExactlyTheLongestList) {
  std::vector<FlatInstance> list(5);
  pipeline->upload(device, queue, list);
  EXPECT_EQ(pipeline->capacity(), 5u);
  // An instance is 24 bytes: two floats of position and four of tint.
  EXPECT_EQ(pipeline->instance_buffer().size(), 5u * 24u);
  list.resize(3);
  pipeline->upload(device, queue, list);
  EXPECT_EQ(pipeline->count(), 3u);
  EXPECT_EQ(pipeline->capacity(), 5u);
}

// A minimap-like floor: `columns` × `rows` tiles from tile (first_x, first_y), about three in four
// with a square, in the list's order, coloured from a few greys and colour-cube colours.
std::vector<FlatInstance> tile_floor(std::int32_t first_x, std::int32_t first_y, std::int32_t columns,
                                     std::int32_t rows) {
  const std::array<std::array<float, 4>, 5> colours = {{{0.05f, 0.05f, 0.05f, 1.0f},
                                                        {0.6f, 1.0f, 0.4f, 1.0f},
                                                        {0.2f, 0.4f, 0.0f, 1.0f},
                                                        {1.0f, 0.8f, 0.6f, 1.0f},
                                                        {0.0f, 0.0f, 0.2f, 1.0f}}};
  // A fixed seed gives the same floor on each run, so a failure can be repeated. Unsigned overflow
  // wraps by definition, which the generator relies on.
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    // Uses the upper half of the state, because the low bits of such a generator repeat after
    // short periods.
    return state >> 16;
  };
  std::vector<FlatInstance> list;
  // x is the outer loop, so the list runs down one column of tiles before it starts the next. The
  // out-of-order cases below depend on this order.
  for (std::int32_t x = first_x; x < first_x + columns; ++x) {
    for (std::int32_t y = first_y; y < first_y + rows; ++y) {
      // A skipped tile takes one number and a kept one takes two, so changing this test also
      // changes the colours that follow. 90 × 70 tiles leave roughly 4700 squares.
      if (next() % 4 == 0) continue;
      list.push_back(
          {{32.0f * static_cast<float>(x), 32.0f * static_cast<float>(y)}, colours[next() % colours.size()]});
    }
  }
  return list;
}

// Compares the two ways the pipeline can paint a list: as one picture, or as separate squares.
// draw_with paints what a pipeline already holds, draw_as_squares forces the second way to serve
// as the reference, and both go through draw_parts so that camera and target are the same.
class FlatPictureTest : public FlatPipelineTest {
 protected:
  // Draws the uploaded list of `with` into a cleared size × size target with the camera at
  // `centre`, `zoom` target pixels per world unit.
  std::vector<std::uint8_t> draw_with(FlatQuadPipeline& with, std::array<float, 2> centre, float zoom,
                                      std::uint32_t size = 200) {
    return draw_parts({&with}, {}, centre, zoom, size);
  }

  // Draws `list` as squares whatever its length: in parts short enough never to be a picture, one
  // after the other into the same target, which is the list's own painting order.
  std::vector<std::uint8_t> draw_as_squares(const std::vector<FlatInstance>& list, std::array<float, 2> centre,
                                            float zoom, std::uint32_t size = 200) {
    std::vector<std::span<const FlatInstance>> parts;
    // One square below the limit from which a list may become a picture, so each part stays under
    // it; the last part may be shorter.
    const std::size_t step = FlatQuadPipeline::k_picture_min_squares - 1;
    for (std::size_t at = 0; at < list.size(); at += step) {
      // The parts are views into the caller's list, which outlives the draw_parts call that uses
      // them.
      parts.push_back(std::span<const FlatInstance>(list).subspan(at, std::min(step, list.size() - at)));
    }
    return draw_parts({}, parts, centre, zoom, size);
  }

 private:
  std::vector<std::uint8_t> draw_parts(const std::vector<FlatQuadPipeline*>& uploaded,
                                       const std::vector<std::span<const FlatInstance>>& parts,
                                       std::array<float, 2> centre, float zoom, std::uint32_t size) {
    camera.viewport = {static_cast<float>(size), static_cast<float>(size)};
    camera.zoom = zoom;
    camera.position = centre;
    camera.write(queue);
    const gpu::Texture target = make_target(size, size);
    // Records and submits one pass at a time, so a later part paints over an earlier one.
    // Neighbouring squares overlap by 8 units, which makes that order visible.
    const auto pass_into = [&](gpu::LoadOp load, const FlatQuadPipeline& with) {
      auto encoder = device.create_command_encoder();
      {
        gpu::RenderPass pass = encoder.begin_render_pass({"flat test pass", {{target.create_view(), {load}}}});
        with.draw(pass, camera);
      }
      queue.submit(encoder.finish());
    };
    bool first = true;
    const auto load = [&first] {
      // The first pass clears the target and the later ones load it, keeping what has been painted
      // so far.
      const gpu::LoadOp op = first ? gpu::LoadOp::clear(gpu::Color::transparent()) : gpu::LoadOp::load();
      first = false;
      return op;
    };
    for (FlatQuadPipeline* with : uploaded) pass_into(load(), *with);
    for (const auto& part : parts) {
      // Building a pipeline for each part leaves the fixture's own pipeline with its uploaded
      // list, which the tests go on to draw again.
      FlatQuadPipeline squares(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
      squares.upload(device, queue, part);
      // Guards the reference: if a part were drawn as a picture, the comparison would no longer
      // test pictures against squares.
      EXPECT_FALSE(squares.drawn_as_picture());
      pass_into(load(), squares);
    }
    return read(target);
  }
};

std::size_t differing_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t count = 0;
  // Compares whole RGBA pixels up to the end of the shorter buffer; i + 3 keeps the fourth byte in
  // range.
  for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4) {
    if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(i), a.begin() + static_cast<std::ptrdiff_t>(i + 4),
                    b.begin() + static_cast<std::ptrdiff_t>(i))) {
      ++count;
    }
  }
  // A difference in length counts as one more, so a result of 0 also means equal sizes.
  return count + (a.size() != b.size() ? 1 : 0);
}

TEST_F(FlatPictureTest, LongTileListPaintsTheSamePixelsAsItsSquares) {
  // 90 × 70 tiles from tile (1000, 2000): world 32000..34880 × 64000..66240.
  const std::vector<FlatInstance> list = tile_floor(1000, 2000, 90, 70);
  // Makes sure that the list is long enough; otherwise the comparison below would say nothing
  // about pictures.
  ASSERT_GE(list.size(), FlatQuadPipeline::k_picture_min_squares);
  pipeline->upload(device, queue, list);
  ASSERT_TRUE(pipeline->drawn_as_picture());
  EXPECT_EQ(pipeline->count(), list.size());

  struct Case {
    const char* name;
    std::array<float, 2> centre;
    float zoom;
  };
  // The 200-pixel target shows 200 / zoom units: 200 at zoom 1, 80 at 2.5, and about 10470 at
  // 0.0191, more than the area's 2880 × 2240. Its centre, (33440, 65120), is the middle of the
  // area. The small zooms skip many units between pixels, where a rounding error in the picture
  // lookup would pick another tile.
  const std::vector<Case> cases = {
      {"one pixel per unit inside", {33000.3f, 65000.7f}, 1.0f},
      {"a few units per pixel across the top-left corner", {32010.37f, 64020.11f}, 0.37f},
      {"about a tile per pixel", {33440.21f, 65120.43f}, 0.0453f},
      {"the whole area and beyond", {33440.0f, 65120.0f}, 0.0191f},
      {"magnified on the bottom-right corner", {34880.6f, 66240.2f}, 2.5f},
  };
  for (const Case& c : cases) {
    const auto picture = draw_with(*pipeline, c.centre, c.zoom);
    const auto squares = draw_as_squares(list, c.centre, c.zoom);
    EXPECT_EQ(differing_pixels(picture, squares), 0u) << c.name;
  }
}

TEST_F(FlatPictureTest, TheSquaresProgramIsLinkedOnlyOnceAListIsDrawnAsSquares) {
  const auto programs = [&] { return device.gl_object_counts().programs; };
  // Taken after SetUp, so the pipeline already exists and the later counts show what the uploads
  // add.
  const std::int64_t made = programs();
  pipeline->upload(device, queue, tile_floor(0, 0, 80, 80));
  ASSERT_TRUE(pipeline->drawn_as_picture());
  pipeline->upload(device, queue, std::vector<FlatInstance>());
  EXPECT_EQ(programs(), made) << "pictures and empty lists need no squares";
  const std::vector<FlatInstance> square = {{{0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 1.0f}}};
  pipeline->upload(device, queue, square);
  // The count is checked before the draw: the upload itself links the program.
  EXPECT_EQ(programs(), made + 1);
  // Eight pixels around (16, 16) show world 12 to 20, which lies inside the square's −4 to 36.
  EXPECT_EQ(pixel(draw_with(*pipeline, {16.0f, 16.0f}, 1.0f, 8), 8, 4, 4), (std::vector<int>{255, 0, 0, 255}));
  pipeline->upload(device, queue, square);
  // Another list of squares uses the program that is already there.
  EXPECT_EQ(programs(), made + 1);
}

TEST_F(FlatPictureTest, InPlaceWriteRecoloursOneSquareOfThePicture) {
  std::vector<FlatInstance> list = tile_floor(0, 0, 80, 80);
  pipeline->upload(device, queue, list);
  ASSERT_TRUE(pipeline->drawn_as_picture());
  const std::uint32_t index = static_cast<std::uint32_t>(list.size() / 2);
  // The local list is changed as well, because draw_as_squares paints its reference from it.
  list[index].tint = {1.0f, 0.0f, 1.0f, 1.0f};
  pipeline->write_instance(queue, index, list[index]);
  pipeline->write_instance(queue, static_cast<std::uint32_t>(list.size()), list[0]);  // beyond count: ignored
  // Aims near the middle of the changed tile. Its neighbours reach only 4 units into it, so none
  // of them can cover the centre pixel.
  const std::array<float, 2> centre = {list[index].world_pos[0] + 16.3f, list[index].world_pos[1] + 16.6f};
  const auto picture = draw_with(*pipeline, centre, 1.0f, 64);
  EXPECT_EQ(pixel(picture, 64, 32, 32), (std::vector<int>{255, 0, 255, 255}));
  EXPECT_EQ(differing_pixels(picture, draw_as_squares(list, centre, 1.0f, 64)), 0u);
}

TEST_F(FlatPictureTest, ListSentAgainShowsOnlyTheNewSquares) {
  const std::vector<FlatInstance> first = tile_floor(0, 0, 80, 80);
  struct Case {
    const char* name;
    std::vector<FlatInstance> again;
  };
  std::vector<FlatInstance> recoloured = first;
  // Recolours every third square and moves none, so the covered area stays the same and only the
  // colours differ.
  for (std::size_t i = 0; i < recoloured.size(); i += 3) recoloured[i].tint = {0.0f, 0.4f, 0.8f, 1.0f};
  std::vector<FlatInstance> fewer = first;
  fewer.erase(fewer.begin() + 100, fewer.begin() + 400);  // same corners, squares gone in between
  const std::vector<Case> cases = {
      {"recoloured, same area", recoloured},
      {"squares removed, same area", fewer},
      {"another area", tile_floor(-10, 5, 90, 70)},
      {"the first list again", first},
  };
  // The middle of an 80 × 80 floor, 2560 units wide. At zoom 0.1 the view spans about 280 to 2280,
  // inside the first floor, so squares left over from it would show.
  const std::array<float, 2> centre = {1280.3f, 1280.6f};
  for (const Case& c : cases) {
    // Each case starts again from the first list, so its result does not depend on the case before
    // it.
    pipeline->upload(device, queue, first);
    pipeline->upload(device, queue, c.again);
    ASSERT_TRUE(pipeline->drawn_as_picture()) << c.name;
    EXPECT_EQ(differing_pixels(draw_with(*pipeline, centre, 0.1f), draw_as_squares(c.again, centre, 0.1f)), 0u)
        << c.name;
  }
}

TEST_F(FlatPictureTest, ListsAPictureCannotHoldStaySquares) {
  const std::vector<FlatInstance> floor = tile_floor(0, 0, 80, 80);
  struct Case {
    const char* name;
    // Spoils one property of a copy of the floor, which by itself would become a picture. Each
    // case therefore tests a single reason for staying with squares.
    std::function<void(std::vector<FlatInstance>&)> change;
  };
  const std::vector<Case> cases = {
      {"a square off the tile grid", [](auto& l) { l[10].world_pos[0] += 16.0f; }},
      {"a translucent square", [](auto& l) { l[10].tint[3] = 0.5f; }},
      {"out of order", [](auto& l) { std::swap(l[10], l[11]); }},
      {"one tile twice", [](auto& l) { l[11].world_pos = l[10].world_pos; }},
      {"spread far apart",
       [](auto& l) {
         // The last square stays on the grid and last in order; only the distance of 100000 tiles
         // sets the list apart.
         l.back().world_pos = {32.0f * 100000.0f, 0.0f};
       }},
  };
  for (const Case& c : cases) {
    std::vector<FlatInstance> list = floor;
    c.change(list);
    pipeline->upload(device, queue, list);
    EXPECT_FALSE(pipeline->drawn_as_picture()) << c.name;
    // None of the changes adds or removes a square, so the instance buffer must hold exactly the
    // list's length.
    EXPECT_EQ(pipeline->capacity(), list.size()) << c.name;
  }
}

TEST_F(FlatPictureTest, APictureWorkedOutAheadUploadsLikeTheListItself) {
  std::vector<FlatInstance> out_of_order = tile_floor(0, 0, 80, 80);
  std::swap(out_of_order[10], out_of_order[11]);
  struct Case {
    const char* name;
    std::vector<FlatInstance> list;
    bool picture;
  };
  const std::vector<Case> cases = {
      {"a long tile list", tile_floor(1000, 2000, 90, 70), true},
      {"a list too short for a picture", tile_floor(0, 0, 40, 40), false},
      {"a list a picture cannot hold", out_of_order, false},
  };
  for (const Case& c : cases) {
    // Works the picture out from the list alone, without device or queue; an empty result means
    // that the list stays squares.
    const std::optional<FlatPicture> ahead = flat_picture_of(c.list);
    EXPECT_EQ(ahead.has_value(), c.picture) << c.name;
    FlatQuadPipeline given(device, gpu::TextureFormat::Rgba8Unorm, camera_layout);
    // The empty result is passed on too, so the last two cases also check that upload falls back
    // to squares when no picture is given.
    given.upload(device, queue, c.list, ahead);
    pipeline->upload(device, queue, c.list);
    EXPECT_EQ(given.drawn_as_picture(), c.picture) << c.name;
    EXPECT_EQ(pipeline->drawn_as_picture(), c.picture) << c.name;
    EXPECT_EQ(given.count(), pipeline->count()) << c.name;
    // The fixture's pipeline has been through the earlier cases and the new one has not. Equal
    // capacities in the second case therefore also show that the long picture before it did not
    // enlarge the instance buffer.
    EXPECT_EQ(given.capacity(), pipeline->capacity()) << c.name;
    // Centres the view on the square in the middle of the list, because the cases cover different
    // parts of the world and a fixed point could miss one.
    const std::array<float, 2> centre = {c.list[c.list.size() / 2].world_pos[0] + 5.3f,
                                         c.list[c.list.size() / 2].world_pos[1] + 7.6f};
    EXPECT_EQ(differing_pixels(draw_with(given, centre, 0.1f), draw_with(*pipeline, centre, 0.1f)), 0u) << c.name;
  }
}

}  // namespace
}  // namespace kavra::render
