// The key code table published as tqx.keys: Allegro's own key codes, by name.
#include "tqx_namespace.h"

// Expands one list of key names twice, into script names and into Allegro's codes, so that
// position i means the same key in both arrays. GLOAM_KEYS takes a macro as its argument and
// applies it to each name in turn. fill_key_codes then copies the codes into a table the caller
// owns, in list order, so a slot number is not a key code. Adding or removing a name also means
// changing key_code_count, or the build stops.
#define GLOAM_KEYS(ENTRY)                                                                          \
    ENTRY(A)                                                                                       \
    ENTRY(B)                                                                                       \
    ENTRY(C) ENTRY(D) ENTRY(E) ENTRY(F) ENTRY(G) ENTRY(H) ENTRY(I) ENTRY(J) ENTRY(K) ENTRY(        \
        L) ENTRY(M) ENTRY(N) ENTRY(O) ENTRY(P) ENTRY(Q) ENTRY(R) ENTRY(S) ENTRY(T) ENTRY(U)        \
        ENTRY(V) ENTRY(W) ENTRY(X) ENTRY(Y) ENTRY(Z) ENTRY(0) ENTRY(1) ENTRY(2) ENTRY(3) ENTRY(    \
            4) ENTRY(5) ENTRY(6) ENTRY(7) ENTRY(8) ENTRY(9) ENTRY(PAD_0) ENTRY(PAD_1) ENTRY(PAD_2) \
            ENTRY(PAD_3) ENTRY(PAD_4) ENTRY(PAD_5) ENTRY(PAD_6) ENTRY(PAD_7) ENTRY(PAD_8) ENTRY(   \
                PAD_9) ENTRY(F1) ENTRY(F2) ENTRY(F3) ENTRY(F4) ENTRY(F5) ENTRY(F6) ENTRY(F7)       \
                ENTRY(F8) ENTRY(F9) ENTRY(F10) ENTRY(F11) ENTRY(F12) ENTRY(ESCAPE) ENTRY(TILDE)    \
                    ENTRY(MINUS) ENTRY(EQUALS) ENTRY(BACKSPACE) ENTRY(TAB) ENTRY(OPENBRACE) ENTRY( \
                        CLOSEBRACE) ENTRY(ENTER) ENTRY(SEMICOLON) ENTRY(QUOTE) ENTRY(BACKSLASH)    \
                        ENTRY(COMMA) ENTRY(FULLSTOP) ENTRY(SLASH) ENTRY(SPACE) ENTRY(              \
                            INSERT) ENTRY(DELETE) ENTRY(HOME)                                      \
                            ENTRY(END) ENTRY(PGUP) ENTRY(PGDN) ENTRY(LEFT) ENTRY(RIGHT) ENTRY(     \
                                UP) ENTRY(DOWN) ENTRY(PAD_SLASH) ENTRY(PAD_ASTERISK)               \
                                ENTRY(PAD_MINUS) ENTRY(PAD_PLUS) ENTRY(PAD_DELETE) ENTRY(          \
                                    PAD_ENTER) ENTRY(PRINTSCREEN) ENTRY(PAUSE)                     \
                                    ENTRY(ABNT_C1) ENTRY(YEN) ENTRY(KANA) ENTRY(CONVERT) ENTRY(    \
                                        NOCONVERT) ENTRY(AT) ENTRY(CIRCUMFLEX) ENTRY(COLON2)       \
                                        ENTRY(KANJI) ENTRY(VOLUME_UP) ENTRY(VOLUME_DOWN) ENTRY(    \
                                            SEARCH) ENTRY(DPAD_CENTER) ENTRY(BUTTON_X)             \
                                            ENTRY(BUTTON_Y)                                        \
                                                ENTRY(DPAD_UP) ENTRY(                              \
                                                    DPAD_DOWN) ENTRY(DPAD_LEFT) ENTRY(DPAD_RIGHT)  \
                                                    ENTRY(SELECT) ENTRY(START) ENTRY(              \
                                                        BUTTON_L1) ENTRY(BUTTON_R1)                \
                                                        ENTRY(BUTTON_L2) ENTRY(BUTTON_R2) ENTRY(   \
                                                            BUTTON_A) ENTRY(BUTTON_B)              \
                                                            ENTRY(THUMBL) ENTRY(THUMBR) ENTRY(     \
                                                                UNKNOWN) ENTRY(MODIFIERS)          \
                                                                ENTRY(LSHIFT) ENTRY(RSHIFT) ENTRY( \
                                                                    LCTRL) ENTRY(RCTRL) ENTRY(ALT) \
                                                                    ENTRY(ALTGR) ENTRY(            \
                                                                        LWIN) ENTRY(RWIN)          \
                                                                        ENTRY(MENU)                \
                                                                            ENTRY(SCROLLLOCK)      \
                                                                                ENTRY(NUMLOCK)     \
                                                                                    ENTRY(         \
                                                                                        CAPSLOCK)  \
                                                                                        ENTRY(MAX)

// The # operator takes its argument unexpanded, so DELETE gives "KEY_DELETE" even where a platform
// header defines a macro called DELETE. Another macro layer in between would lose that. The comma
// after the last entry is allowed in an initializer list.
#define GLOAM_KEY_NAME(k) "KEY_" #k,
// Pasting also leaves the argument unexpanded. ENTRY(0) gives ALLEGRO_KEY_0, although 0 alone is
// no identifier. A name that Allegro lacks fails to compile here.
#define GLOAM_KEY_VALUE(k) ALLEGRO_KEY_##k,

// Too many names fail to compile here, but too few would leave null pointers at the end without an
// error. The static_assert in fill_key_codes covers that case, as both arrays grow from the same
// list.
const char* const key_code_names[key_code_count] = {GLOAM_KEYS(GLOAM_KEY_NAME)};

// Writes every slot, so the caller need not initialise keys. Slot 0 receives ALLEGRO_KEY_A, which
// is 1, and slot 26 receives ALLEGRO_KEY_0, which is 27.
void fill_key_codes(key_codes& keys) {
    // The size is left to the list so that the check below compares a real count. Codes can
    // repeat: Allegro gives MODIFIERS and LSHIFT the same value, so a code does not lead back to
    // one name.
    static const int values[] = {GLOAM_KEYS(GLOAM_KEY_VALUE)};
    // This also keeps the loop below from reading past the end of values.
    static_assert(sizeof(values) / sizeof(values[0]) == key_code_count, "136 key names");
    for (int i = 0; i < key_code_count; ++i)
        keys.values[i] = values[i];
}
