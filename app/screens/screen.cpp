#include "app/screens/screen.hpp"

#include "net/events.hpp"

namespace kavra::app {

namespace {

void apply_to_login_form(Screen& screen, LoginForm& form, const net::NetEventPayload& payload) {
  // The password is needed no more once the login is over, whatever its end: the form's copy is
  // wiped, not left in the memory it lets go of.
  if (const auto* list = std::get_if<net::ev::CharacterList>(&payload)) {
    wipe_text(form.password);
    screen = new_character_screen(list->characters);  // drops the form
  } else if (const auto* lost = std::get_if<net::ev::Disconnected>(&payload)) {
    form.error = lost->reason;
    form.connecting = false;
    wipe_text(form.password);
  }
}

void apply_to_characters(CharacterScreen& characters, const net::NetEventPayload& payload) {
  if (const auto* lost = std::get_if<net::ev::Disconnected>(&payload)) {
    characters.entering = false;
    characters.error = lost->reason;
  } else if (const auto* created = std::get_if<net::ev::CharacterCreated>(&payload)) {
    select_created_character(characters, created->characters);
  } else if (const auto* failed = std::get_if<net::ev::CharacterCreationFailed>(&payload)) {
    // Without an open form the text has nowhere to go.
    if (characters.create_form) {
      characters.create_form->creating = false;
      characters.create_form->error = failed->reason;
    }
  } else if (const auto* refreshed = std::get_if<net::ev::CharacterListRefreshed>(&payload)) {
    replace_character_list(characters, refreshed->characters);
  }
}

void apply_to_game(Screen& screen, const net::NetEventPayload& payload) {
  if (const auto* lost = std::get_if<net::ev::Disconnected>(&payload)) {
    LoginForm form = new_login_form({});
    form.error = lost->reason;
    screen = std::move(form);  // drops the HUD
  }
}

}  // namespace

void apply_login_event(Screen& screen, const net::NetEvent& event) {
  if (auto* form = std::get_if<LoginForm>(&screen)) {
    apply_to_login_form(screen, *form, event.payload);
  } else if (auto* characters = std::get_if<CharacterScreen>(&screen)) {
    apply_to_characters(*characters, event.payload);
  } else {
    apply_to_game(screen, event.payload);
  }
}

void fill_login_form_once(Screen& screen, const std::function<std::optional<RememberedLogin>()>& load) {
  auto* form = std::get_if<LoginForm>(&screen);
  if (form == nullptr || form->remembered_loaded) return;
  apply_remembered_login(*form, load());
}

}  // namespace kavra::app
