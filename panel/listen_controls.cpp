// The row's widgets read the user, call the settings below and publish them
// to the callback (listen_audio.h); nothing else here touches the sound.
#include "listen_controls.h"

#include "compare.h"

#include "constants.h"
#include "listen_audio.h"
#include "panel_colors.h"
#include "panel_layout.h"
#include "panel_text.h"
#include "sound_files.h"
#include "sound_source.h"
#include "sound_stream.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Light_Button.H>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <unistd.h>

// ---- state ------------------------------------------------------------------
// All on the FLTK thread; the callback sees copies (ListenSettings).

static int sourceKind = SOURCE_NOISE;
static int playTarget;                 // Listen's A/B: the target's arithmetic in place of the ideal
static const TargetShown *targetChosen; // the Target row's, from main
static double pitchHz = kDefaultPitchHz;
static LevelRule level = {0, kDefaultLevelDb};
static double rate = kSampleRate;      // the panel's, which the device opens at
static float *loop;                    // the sound file, mono at the rate; null until one is read
static long loopLength;
static unsigned loopSerial;            // counts the loops read, for the callback to tell them apart
static char loopName[PATH_MAX];        // its name as shown
static char loopPath[PATH_MAX];        // and as it was opened, for the panel's file and another rate
static int restarting;                 // fading out to open the device again at a new rate
static char loopNews[PATH_MAX + 300];  // why the last file chosen did not read
static char noDevice[300];             // why Listen is off for good; empty while it can play
static Fl_Light_Button *listenButton;
static Fl_Choice *sourceChoice;
static Fl_Input *pitchField, *levelField;
static Fl_Box *listenNews;
static Fl_Light_Button *dryButton;     // the source alone, no filter: dry against filtered
static Fl_Light_Button *playB;         // B rather than A

static const char *const kSourceLabels[SOURCE_KIND_COUNT] = {"Noise", "Pink noise", "Saw", "Impulses",
                                                              "Sine", "Sweep", "Sound file"};
// Listen off fades out before the device closes, so that stopping does not
// click: the fade's 3 ms, the buffer playing and one more.
static const double kCloseAfterSeconds = 0.03;
static const double kClipCheckSeconds = 0.25;  // how soon clipping is said, and how long after it stops
static int clipping;                            // the guard held samples at ±1 in the last check's time
static long clippedSeen;                        // listenClipped() at the last check

// ---- settings ---------------------------------------------------------------

static ListenSettings settingsNow(void)
{
    ListenSettings s = {};
    const PanelState &st = panelState();
    const PanelChain &chain = playB->value() && st.hasB ? st.b : st.a;
    if (dryButton->value())
        listenDry(level, &s);
    else if (&chain == &st.a && st.a.cascade.count == 1 && st.lineShown && !st.a.tags[0].bypassed)
        s.target = streamTarget(st.section, level, 0);
    else
        listenCascade(audibleCascade(chain), level, &s);
    if (!listenButton->value() || restarting)
        s.target.audible = 0;  // fading out before the device closes
    // The target's arithmetic plays the same sections, each with its gain in
    // its b, at the chosen arithmetic and rounding; dry stays dry.
    if (playTarget && targetChosen && targetChosen->on && !dryButton->value()) {
        static Stage stages[kMaxStages];
        const StreamTarget *part[kMaxStages];
        int n = 0;
        part[n++] = &s.target;
        for (int i = 0; i < s.more && n < kMaxStages; i++)
            part[n++] = &s.rest[i];
        // The gains shared out evenly, the sign in the first, as
        // polezo-design does: the level's gain in one section alone is the
        // first thing a fixed-point word loses.
        double gain = 1;
        for (int k = 0; k < n; k++)
            gain *= part[k]->gain;
        double share = pow(fabs(gain), 1.0 / n);
        for (int k = 0; k < n; k++) {
            const StreamTarget &t = *part[k];
            double g = k == 0 && gain < 0 ? -share : share;
            stages[k] = {g, g * t.c.b1, g * t.c.b2, -(double)t.c.a1, -(double)t.c.a2};
        }
        char why[256];
        s.playTarget = 1;
        s.rounding = targetChosen->rounding;
        if (!quantizeCascade(stages, n, targetChosen->arith, &s.quantized, why, sizeof why))
            s.quantized.stages = 0;
    }
    s.source = sourceKind;
    s.pitchHz = pitchHz;
    s.loop = loop;
    s.loopLength = loopLength;
    s.loopSerial = loopSerial;
    s.fs = rate;
    return s;
}

// What the row says, most pressing first.
static void showNews(void)
{
    char text[sizeof loopNews + 64] = "";
    int bad = 1;
    if (noDevice[0])
        snprintf(text, sizeof text, "No sound: %s", noDevice);
    else if (listenButton->value() && listenRunning() && !streamTarget(panelState().section, level, 0).audible)
        snprintf(text, sizeof text, "Muted: the filter is unstable");
    else if (listenButton->value() && listenRunning() && clipping)
        snprintf(text, sizeof text, "Clipping at \xc2\xb1" "1: the source is louder than the level allows; a lower dBFS");
    else if (sourceKind == SOURCE_FILE)
        snprintf(text, sizeof text, "%s", loop ? loopName : loopNews[0] ? loopNews : "No sound file chosen"),
            bad = !loop;
    else
        bad = 0;
    listenNews->copy_label(text);
    // The reason may be longer than the row shows: all of it under the pointer.
    listenNews->copy_tooltip(text[0] ? text : nullptr);
    listenNews->labelcolor(bad ? kAlarmColor : FL_FOREGROUND_COLOR);
    listenNews->redraw();
    pitchField->activate();
    if (sourceKind != SOURCE_SAW && sourceKind != SOURCE_IMPULSE && sourceKind != SOURCE_SINE)
        pitchField->deactivate();
}

static void publish(void)
{
    listenUpdate(settingsNow());
    showNews();
}

void listenTargetFrom(const TargetShown *t)
{
    targetChosen = t;
}

void listenTargetChanged(void)
{
    publish();
}

void listenTargetToggle(void)
{
    if (!targetChosen || !targetChosen->on) {
        playTarget = 0;
        panelTell("Listen plays the ideal filter: choose a Target first (Ctrl+T).", 1);
        publish();
        return;
    }
    playTarget = !playTarget;
    char text[128];
    if (playTarget)
        snprintf(text, sizeof text, "Listen plays the target: %s (Ctrl+Shift+T: the ideal).",
                 kAriths[targetChosen->arith].name);
    else
        snprintf(text, sizeof text, "Listen plays the ideal filter (Ctrl+Shift+T: the target).");
    panelTell(text, 0);
    publish();
}

// While the device plays: whether the guard held samples at ±1 in the
// last quarter of a second, said while it goes on. The device wakes the
// panel's machine anyway; with Listen off nothing is looked at.
static void clipCheckCb(void *)
{
    long now = listenClipped();
    int was = clipping;
    clipping = now > clippedSeen;
    clippedSeen = now;
    if (clipping != was)
        showNews();
    if (listenRunning())
        Fl::repeat_timeout(kClipCheckSeconds, clipCheckCb);
}

static void startListening(void)
{
    char why[256];
    if (!listenStart(settingsNow(), why, sizeof why)) {
        snprintf(noDevice, sizeof noDevice, "%s", why);
        listenButton->value(0);
        listenButton->deactivate();
    } else {
        clipping = 0;
        clippedSeen = 0;
        Fl::remove_timeout(clipCheckCb);
        Fl::add_timeout(kClipCheckSeconds, clipCheckCb);
    }
    showNews();
}

static int readLoop(const char *path)
{
    char why[256];
    long length;
    float *samples = loadSoundLoop(path, rate, &length, why, sizeof why);
    if (!samples) {
        snprintf(loopNews, sizeof loopNews, "%s: %s", path, why);
        showNews();
        return 0;
    }
    loopNews[0] = 0;
    float *old = loop;
    loop = samples;
    loopLength = length;
    loopSerial++;
    if (path != loopPath)
        snprintf(loopPath, sizeof loopPath, "%s", path);
    const char *slash = strrchr(path, '/');
    snprintf(loopName, sizeof loopName, "%s", slash ? slash + 1 : path);
    snprintf(loopPath, sizeof loopPath, "%s", path);
    publish();
    // The old loop may be in a buffer being played until this returns.
    listenWaitOutCallback();
    free(old);
    return 1;
}

// ---- callbacks --------------------------------------------------------------

static void closeDeviceCb(void *)
{
    Fl::remove_timeout(clipCheckCb);
    listenStop();
    clipping = 0;
    showNews();
}

// The device runs at one rate: faded out, closed and opened at the new one.
static void reopenDeviceCb(void *)
{
    restarting = 0;
    listenStop();
    if (listenButton->value())
        startListening();
    showNews();
}

static void listenCb(Fl_Widget *w, void *)
{
    Fl::remove_timeout(closeDeviceCb);
    if (((Fl_Light_Button *)w)->value() && listenRunning()) {
        publish();  // back on while it was fading out
    } else if (((Fl_Light_Button *)w)->value()) {
        startListening();
    } else if (listenRunning()) {
        publish();
        Fl::add_timeout(kCloseAfterSeconds, closeDeviceCb);
    }
    showNews();
}

static void chooseFileCb(Fl_Widget *, void *)
{
    const char *path = fl_file_chooser("Sound file to listen through", "*.{wav,flac,aif,aiff,ogg,au,caf}", nullptr);
    if (path && readLoop(path)) {
        sourceKind = SOURCE_FILE;
        sourceChoice->value(SOURCE_FILE);
        publish();
    }
}

static void sourceCb(Fl_Widget *w, void *)
{
    sourceKind = ((Fl_Choice *)w)->value();
    if (sourceKind == SOURCE_FILE && !loop)
        chooseFileCb(w, nullptr);
    publish();
}

// A typed number in lo..hi, or the field says why not and keeps the old one.
static int typedNumber(Fl_Input *field, double lo, double hi, double *value)
{
    double v;
    TypedValue t = readTypedValue(field->value(), lo, hi, &v);
    if (t != TYPED_OK) {
        char text[128];
        typedRefusal(field->label(), t, lo, hi, field == pitchField ? "Hz" : "dBFS", text, sizeof text);
        listenNews->copy_label(text);
    // The reason may be longer than the row shows: all of it under the pointer.
    listenNews->copy_tooltip(text[0] ? text : nullptr);
        listenNews->labelcolor(kAlarmColor);
        listenNews->redraw();
        return 0;
    }
    *value = v;
    return 1;
}

static void pitchCb(Fl_Widget *, void *)
{
    if (typedNumber(pitchField, 1, rate / 2, &pitchHz))
        publish();
}

static void levelCb(Fl_Widget *, void *)
{
    if (typedNumber(levelField, -120, 0, &level.levelDb))
        publish();
}

// ---- the row ----------------------------------------------------------------

static void abCb(Fl_Widget *, void *)
{
    publish();
}

static Fl_Input *numberField(int x, int w, const char *label, double value)
{
    Fl_Input *f = new Fl_Input(x, kListenRowY, w, kRowH, label);
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    f->value(text);
    f->when(FL_WHEN_ENTER_KEY_ALWAYS | FL_WHEN_RELEASE);
    return f;
}

void buildListenRow(const char *listen, const char *sound)
{
    rate = panelRate(panelState());
    listenButton = new Fl_Light_Button(kListenX, kListenRowY, kListenW, kRowH, "Listen");
    listenButton->tooltip("Hear the section (Ctrl+L)");
    listenButton->callback(listenCb);
    sourceChoice = new Fl_Choice(kSourceX, kListenRowY, kSourceW, kRowH);
    for (const char *label : kSourceLabels)
        sourceChoice->add(label);
    sourceChoice->tooltip("What Listen plays through the cascade: noise, pink noise, a sawtooth, an impulse "
                          "train or a sine at the pitch, a sweep from 20 Hz up, or a sound file");
    sourceChoice->callback(sourceCb);
    pitchField = numberField(kPitchX, kPitchW, "Pitch", pitchHz);
    pitchField->tooltip("The pitch of the sawtooth, the impulse train and the sine, in Hz; Return sets it");
    pitchField->callback(pitchCb);
    levelField = numberField(kLevelX, kLevelW, "dBFS", level.levelDb);
    levelField->tooltip("Where the section's peak sits, in dBFS, at most 0; Return sets it");
    levelField->callback(levelCb);
    Fl_Button *file = new Fl_Button(kSoundFileX, kListenRowY, kSoundFileW, kRowH, "File...");
    file->tooltip("Chooses a sound file to play, looped and mixed to mono");
    file->callback(chooseFileCb);
    // Two lines of a smaller type down to the window's edge: the longest
    // reason a device gives fits at the panel's own size.
    dryButton = new Fl_Light_Button(kDryX, kListenRowY, kDryW, kRowH, "Dry");
    dryButton->tooltip("The source alone, no filter, at the level, reached with the same ramp: dry against "
                       "filtered (Ctrl+D)");
    dryButton->callback(abCb);
    playB = new Fl_Light_Button(kPlayBX, kListenRowY, kPlayBW, kRowH, "B");
    playB->tooltip("Plays B, the cascade kept with Keep as B, rather than A");
    playB->callback(abCb);
    listenNews = new Fl_Box(FL_FLAT_BOX, kListenNewsX, kListenRowY - 2, kListenNewsW, kListenNewsH, nullptr);
    listenNews->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP | FL_ALIGN_WRAP);
    listenNews->labelsize(11);

    if (listen)
        sourceKind = sourceKindNamed(listen) >= 0 ? sourceKindNamed(listen) : SOURCE_FILE;
    if (listen && sourceKind == SOURCE_FILE)
        sound = listen;
    sourceChoice->value(sourceKind);
    if (sound && !readLoop(sound) && sound == listen) {
        // Neither a source nor a file that reads: said, and nothing played.
        char sources[128] = "";
        for (int k = 0; k < SOURCE_KIND_COUNT; k++)
            if (k != SOURCE_FILE)
                snprintf(sources + strlen(sources), sizeof sources - strlen(sources), "%s%s", k ? ", " : "",
                         sourceKindName(k));
        // A file that is there but does not read keeps the loader's reason.
        if (access(listen, F_OK) != 0)
            snprintf(loopNews, sizeof loopNews, "--listen %.200s: not a source (%s) nor a sound file", listen,
                     sources);
        listen = nullptr;
    }
    // Starting is the probe when Listen starts on.
    char why[256];
    if (listen) {
        listenButton->value(1);
        startListening();
    } else if (!listenProbe(rate, why, sizeof why)) {
        snprintf(noDevice, sizeof noDevice, "%s", why);
        listenButton->deactivate();
    }
    showNews();
}

// A new rate: the sound file brought to it, the device opened at it (or
// tried there, a rate one device refuses another may take).
static void hearRate(double fs)
{
    rate = fs;
    if (loop && loopPath[0])
        readLoop(loopPath);
    if (listenRunning()) {
        restarting = 1;
        publish();
        Fl::remove_timeout(closeDeviceCb);
        Fl::remove_timeout(reopenDeviceCb);
        Fl::add_timeout(kCloseAfterSeconds, reopenDeviceCb);
        return;
    }
    char why[256];
    noDevice[0] = 0;
    listenButton->activate();
    if (!listenProbe(rate, why, sizeof why)) {
        snprintf(noDevice, sizeof noDevice, "%s", why);
        listenButton->value(0);
        listenButton->deactivate();
    }
    showNews();
}

void listenHearOf(const StateNews &news)
{
    if (news.changed & CHANGED_RATE)
        hearRate(panelRate(*news.now));
    if (!(news.changed & (CHANGED_SECTION | CHANGED_CHAIN | CHANGED_B)))
        return;
    publish();
}

void listenDryToggle(void)
{
    dryButton->value(!dryButton->value());
    publish();
}


int revertListenField(Fl_Widget *focus)
{
    if (focus != pitchField && focus != levelField)
        return 0;
    char text[32];
    snprintf(text, sizeof text, "%g", focus == pitchField ? pitchHz : level.levelDb);
    ((Fl_Input *)focus)->value(text);
    showNews();
    return 1;
}

void listenToggle(void)
{
    if (!listenButton->active())
        return;
    listenButton->value(!listenButton->value());
    listenCb(listenButton, nullptr);
}

void listenClose(void)
{
    Fl::remove_timeout(closeDeviceCb);
    Fl::remove_timeout(reopenDeviceCb);
    Fl::remove_timeout(clipCheckCb);
    // Faded out first, however the panel ends, as Listen off does: a device
    // stopped at full level clicks.
    if (listenRunning()) {
        listenButton->value(0);
        listenUpdate(settingsNow());
        listenWaitSilent(kCloseAfterSeconds * 3);
    }
    listenStop();
}

// ---- the panel's file -------------------------------------------------------

void listenChoiceOf(ListenChoice *l)
{
    memset(l->source, 0, sizeof l->source);
    snprintf(l->source, sizeof l->source, "%s", sourceKindName(sourceKind));
    l->pitchHz = pitchHz;
    l->levelDb = level.levelDb;
    memset(l->sound, 0, sizeof l->sound);
    snprintf(l->sound, sizeof l->sound, "%s", loop ? loopPath : "");
}

static void showNumber(Fl_Input *field, double value)
{
    char text[32];
    snprintf(text, sizeof text, "%g", value);
    field->value(text);
}

void showListenChoiceFrom(const ListenChoice &l)
{
    if (l.sound[0] && strcmp(l.sound, loopPath))
        readLoop(l.sound);
    for (int k = 0; k < SOURCE_KIND_COUNT; k++)
        if (!strcmp(l.source, sourceKindName(k)) && (k != SOURCE_FILE || loop))
            sourceKind = k;
    sourceChoice->value(sourceKind);
    pitchHz = l.pitchHz;
    level.levelDb = l.levelDb;
    showNumber(pitchField, pitchHz);
    showNumber(levelField, level.levelDb);
    publish();
}
