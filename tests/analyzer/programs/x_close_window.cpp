// Presses a window's close button as a window manager does: waits for a mapped top-level window
// whose title contains the given text on $DISPLAY and sends it WM_DELETE_WINDOW.
// Usage: x_close_window TITLE-TEXT [SECONDS]; exit status 0 once the window has gone.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

xcb_atom_t Atom(xcb_connection_t* C, const char* Name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, std::strlen(Name), Name), nullptr);
  const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(r);
  return a;
}

std::string Title(xcb_connection_t* C, xcb_window_t W, xcb_atom_t Property, xcb_atom_t Type) {
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(C, xcb_get_property(C, 0, W, Property, Type, 0, 1024), nullptr);
  std::string t;
  if (r) t.assign(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
  std::free(r);
  return t;
}

/// True when W is mapped and viewable: a window manager shows close buttons only on those.
bool Viewable(xcb_connection_t* C, xcb_window_t W) {
  xcb_get_window_attributes_reply_t* r = xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, W), nullptr);
  const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  std::free(r);
  return v;
}

/// The first viewable child of Root whose title contains Text; XCB_NONE when there is none.
xcb_window_t Find(xcb_connection_t* C, xcb_window_t Root, const std::string& Text, xcb_atom_t NetName,
                  xcb_atom_t Utf8) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(C, xcb_query_tree(C, Root), nullptr);
  if (!tree) return XCB_NONE;
  xcb_window_t found = XCB_NONE;
  const xcb_window_t* kids = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i) {
    const std::string t = Title(C, kids[i], NetName, Utf8) + "\n" + Title(C, kids[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    if (t.find(Text) != std::string::npos && Viewable(C, kids[i])) found = kids[i];
  }
  std::free(tree);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string text = argv[1];
  const double seconds = argc > 2 ? std::atof(argv[2]) : 30;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), del = Atom(c, "WM_DELETE_WINDOW");
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  xcb_window_t w = XCB_NONE;
  while ((w = Find(c, root, text, netName, utf8)) == XCB_NONE && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (w == XCB_NONE) {
    std::fprintf(stderr, "no window titled \"%s\"\n", text.c_str());
    xcb_disconnect(c);
    return 1;
  }
  // Pressed again while the window stays, as a user would: a message that reaches the window
  // before it handles events is not lost for the test.
  while (true) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = protocols;
    ev.data.data32[0] = del;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!Viewable(c, w)) break;
    if (std::chrono::steady_clock::now() >= until) {
      std::fprintf(stderr, "the window stayed open\n");
      xcb_disconnect(c);
      return 1;
    }
  }
  xcb_disconnect(c);
  return 0;
}
