// The HRTF test menu: the player auditions the subjects' HRTF data sets with a sound circling
// them and picks the one that sounds right.
#include "corelib/soundplayer/hrir_test.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <AL/alc.h>
#include <AL/alext.h>
#include <allegro5/allegro.h>

#include "corelib/allegro_stuff/keyboard.h"
#include "corelib/language/translation.h"
#include "corelib/menu_helper/menu_helper.h"
#include "corelib/misc/error_log.h"
#include "corelib/screen-reader/screen_reader.h"
#include "corelib/sound3d/sound3d.h"

namespace {

// One subject of the IRCAM Listen database: its data set's id and how the menu describes it.
struct hrir {
    std::string id;
    std::string sex;
    std::string build;
};

constexpr int num_hrirs = 51;

// The subjects, in the menu's order.
const hrir hrirs[num_hrirs] = {
    {"IRC_1002", N_("Male"), N_("Long curly hair")},
    {"IRC_1003", N_("Male"), N_("Very short hair")},
    {"IRC_1004", N_("Male"), N_("Short hair")},
    {"IRC_1005", N_("Male"), N_("Short hair")},
    {"IRC_1006", N_("Male"), N_("Short hair")},
    {"IRC_1007", N_("Male"), N_("Short hair")},
    {"IRC_1008", N_("Male"), N_("Short hair")},
    {"IRC_1009", N_("Female"), N_("Middle long hair")},
    {"IRC_1012", N_("Male"), N_("Bulky")},
    {"IRC_1013", N_("Male"), N_("Short hair")},
    {"IRC_1014", N_("Female"), N_("Long hair")},
    {"IRC_1015", N_("Female"), N_("Short hair")},
    {"IRC_1016", N_("Female"), N_("Bulky")},
    {"IRC_1017", N_("Male"), N_("Short hair with beard")},
    {"IRC_1018", N_("Male"), N_("Middle length hair")},
    {"IRC_1020", N_("Male"), N_("Middle length hair")},
    {"IRC_1021", N_("Male"), N_("Crewcut hair")},
    {"IRC_1022", N_("Female"), N_("Middle length hair")},
    {"IRC_1023", N_("Male"), N_("Short hair")},
    {"IRC_1025", N_("Female"), N_("Very short, straight hair")},
    {"IRC_1026", N_("Male"), N_("Short hair")},
    {"IRC_1028", N_("Female"), N_("Long tied up hair")},
    {"IRC_1029", N_("Female"), N_("Long hair")},
    {"IRC_1030", N_("Male"), N_("Short hair")},
    {"IRC_1031", N_("Male"), N_("Long hair and bulky")},
    {"IRC_1032", N_("Male"), N_("Short hair")},
    {"IRC_1033", N_("Male"), N_("Short hair")},
    {"IRC_1034", N_("Male"), N_("Long hair and bulky")},
    {"IRC_1037", N_("Male"), N_("Bulky")},
    {"IRC_1038", N_("Male"), N_("Short hair")},
    {"IRC_1039", N_("Female"), N_("Short hair")},
    {"IRC_1040", N_("Male"), N_("Short hair")},
    {"IRC_1041", N_("Male"), N_("Long hair")},
    {"IRC_1042", N_("Male"), N_("Bulky")},
    {"IRC_1043", N_("Male"), N_("Long hair")},
    {"IRC_1044", N_("Male"), N_("Short hair")},
    {"IRC_1045", N_("Female"), N_("Short hair")},
    {"IRC_1046", N_("Female"), N_("Long hair")},
    {"IRC_1047", N_("Male"), N_("Short hair")},
    {"IRC_1048", N_("Female"), N_("Long hair")},
    {"IRC_1049", N_("Female"), N_("Short hair")},
    {"IRC_1050", N_("Male"), N_("Short hair")},
    {"IRC_1051", N_("Female"), N_("Long hair")},
    {"IRC_1052", N_("Female"), N_("Curvy")},
    {"IRC_1053", N_("Female"), N_("Short hair")},
    {"IRC_1054", N_("Male"), N_("Short hair")},
    {"IRC_1055", N_("Male"), N_("Bulky")},
    {"IRC_1056", N_("Female"), N_("Long hair")},
    {"IRC_1057", N_("Male"), N_("Short hair")},
    {"IRC_1058", N_("Male"), N_("Short hair")},
    {"IRC_1059", N_("Male"), N_("Short hair")},
};

// A point of the circle and the step of the demo at which the sound moves there.
struct demo_point {
    int counter;
    float x, y, z;
};

// Clockwise seen from above around a listener facing +y, an eighth of the circle every 2 s.
constexpr demo_point circle[] = {
    {40, 1, 1, 0},    {80, 1, 0, 0},   {120, 1, -1, 0}, {160, 0, -1, 0},
    {200, -1, -1, 0}, {240, -1, 0, 0}, {280, -1, 1, 0},
};
constexpr int demo_steps = 321;
constexpr double demo_step_time = 0.05;

const char* const instructions =
    N_("Use your arrow keys to navigate the menu, and enter to play a demo of the hrtf sample. "
       "Pressing space while the sample is playing will stop it. Press enter at any time while the "
       "sample is playing to choose this sample as preferred.");

// The menu's words for the subject at row n: several are described alike, so each also says where
// it stands.
std::string subject_text(int n) {
    const hrir& row = hrirs[n - 1];
    // TRANSLATORS: an HRTF subject: "Male, Short hair, 3 of 51".
    return fill(_("{sex}, {build}, {n} of {count}"), {{"sex", _(row.sex.c_str())},
                                                      {"build", _(row.build.c_str())},
                                                      {"n", std::to_string(n)},
                                                      {"count", std::to_string(num_hrirs)}});
}

bool is_subject(int item) {
    return item >= 1 && item <= num_hrirs;
}

// What the player hears beyond the designed menu: why a subject could not be tried, how a demo
// ended, which subject was chosen.
const char* const demo_ended = N_("Demo ended.");
const char* const demo_stopped = N_("Demo stopped.");
// The longest the menu waits for its last words to be said before it returns.
constexpr double last_words_seconds = 10;

// Whether the open device offers any data set of the subjects (their ids share a prefix).
bool has_subject_sets() {
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) return false;
    const auto name_of =
        reinterpret_cast<LPALCGETSTRINGISOFT>(alcGetProcAddress(device, "alcGetStringiSOFT"));
    ALCint count = 0;
    alcGetIntegerv(device, ALC_NUM_HRTF_SPECIFIERS_SOFT, 1, &count);
    for (ALCint i = 0; name_of && i < count; ++i) {
        const ALCchar* name = name_of(device, ALC_HRTF_SPECIFIER_SOFT, i);
        if (name && std::string(name).find("IRC_") != std::string::npos) return true;
    }
    return false;
}

std::string not_available_text() {
    return has_subject_sets()
               ? _("This subject's HRTF data set is not installed, so the default one is kept.")
               : _("No HRTF data sets of these subjects are installed, so the default one is "
                   "kept.");
}

// Says the menu's last words and lets them be heard before the caller speaks again.
void say_last(const std::string& text) {
    screen_reader reader;
    reader.speak_any_interrupt(text);
    reader.wait_speech(last_words_seconds);
}

// The keyboard lives across menu runs and so has seen every key the player pressed in the menu,
// the Enter that started this demo included; none of them may stop or choose it. Asking about a
// key takes in every waiting event, and clearing then forgets them.
void forget_keys(keyboard& kb) {
    kb.key_down(ALLEGRO_KEY_ENTER);
    kb.clear();
}

// Circles the sound round the listener. True when the player chose this subject with Enter;
// false after Space (stopped set) or once the circle is done.
bool run_demo(sound3d& demo, keyboard& kb, bool& stopped) {
    std::size_t next = 0;
    for (int counter = 1; counter <= demo_steps; ++counter) {
        al_rest(demo_step_time);
        if (kb.key_pressed(ALLEGRO_KEY_SPACE)) {
            stopped = true;
            return false;
        }
        if (kb.key_pressed(ALLEGRO_KEY_ENTER)) return true;
        if (next < std::size(circle) && counter == circle[next].counter) {
            demo.set_coords(circle[next].x, circle[next].y, circle[next].z);
            ++next;
        }
    }
    return false;
}

} // namespace

std::string hrir_test(std::string file_name) {

    std::vector<std::string> texts;
    texts.reserve(num_hrirs + 1);
    for (int n = 1; n <= num_hrirs; ++n)
        texts.push_back(subject_text(n));
    texts.push_back(_("Back to previous menu"));

    std::unique_ptr<dynamic_menu> menu(create_menu(texts, {}, {}, {}));
    int item = menu->run_extended("", _(instructions), 1, true);

    keyboard kb;
    // The demo asks for keys only every 50 ms: a tap shorter than that would be released before
    // it is asked for and go unseen, unless releases are ignored.
    kb.sticky = true;
    sound3d demo;
    if (!demo.load(file_name)) {
        log("error3!\n");
        return std::string();
    }
    demo.set_loops(true);
    sound3d::set_listener_ori(0, 1, 0, 0, 0, 1);
    sound3d::set_listener_coords(0, 0, 0);

    bool chosen = false;
    while (is_subject(item) && !chosen) {
        forget_keys(kb);
        if (!sound3d::set_hrtf(true, hrirs[item - 1].id)) {
            say_last(not_available_text());
            return std::string();
        }
        demo.set_coords(0, 1, 0);
        demo.play();
        bool stopped = false;
        chosen = run_demo(demo, kb, stopped);
        demo.stop();
        if (!chosen)
            item = menu->run_extended("", _(stopped ? demo_stopped : demo_ended),
                                      static_cast<unsigned int>(item), false);
    }
    if (!is_subject(item)) return std::string();
    say_last(fill(_("Chosen: {subject}."), {{"subject", texts[item - 1]}}));
    return hrirs[item - 1].id;
}

std::string hrir_description(const std::string& id) {
    for (int n = 1; n <= num_hrirs; ++n)
        if (hrirs[n - 1].id == id) return subject_text(n);
    return id;
}
