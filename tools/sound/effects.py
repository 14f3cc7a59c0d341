"""Game sound effects, synthesized with sox: impacts by material, cannon shots
by size, the bomb, the gravity well, portals, springs, the cannon switch, the
level-complete jingle, and the menu clicks and whooshes.

Sounds the game picks by file-name pattern or plays through its positional
sound layer live in sound_to_preload/snd (loaded once at start); sounds the
menus request by path live in snd.
"""

import os

from sox import finish, mix, process, process_to, synth

PRELOAD = "sound_to_preload/snd"
MENU = "snd"


def wood_knock(base):
    """A hollow wooden knock: two decaying partials and a dry click."""
    body = synth(0.26, "sine", base, "sine", "mix", round(base * 2.7),
                 effects=["fade", "l", "0.002", "0.26", "0.25"])
    click = synth(0.03, "pinknoise", effects=["highpass", "1800", "fade", "0", "0.03", "0.028"])
    return mix((body, 0, 0.8), (click, 0, 0.5), effects=["lowpass", "3500"])


def metal_clank(base):
    """A struck plate: inharmonic partials that ring a little."""
    ring = synth(0.55, "sine", base, "sine", "mix", round(base * 2.76), "sine", "mix", round(base * 5.4),
                 "sine", "mix", round(base * 8.93), effects=["fade", "t", "0.001", "0.55", "0.54"])
    click = synth(0.02, "whitenoise", effects=["highpass", "3000", "fade", "0", "0.02", "0.018"])
    return mix((ring, 0, 0.7), (click, 0, 0.5))


def body_thud():
    """A soft, padded thump for a ragdoll hitting things."""
    low = synth(0.16, "sine", "110/55", effects=["fade", "l", "0.003", "0.16", "0.15"])
    cloth = synth(0.08, "brownnoise", effects=["lowpass", "900", "fade", "0.003", "0.08", "0.07"])
    return mix((low, 0, 0.9), (cloth, 0, 0.6))


def cannon_shot(length, start_hz, end_hz, cutoff):
    thump = synth(length, "sine", "%d/%d" % (start_hz, end_hz), effects=["fade", "l", "0.002", length, length * 0.95])
    blast = synth(length, "brownnoise", "pinknoise", "mix",
                  effects=["lowpass", cutoff, "fade", "t", "0.001", length, length * 0.97])
    pop = synth(0.04, "whitenoise", effects=["highpass", "1500", "fade", "0", "0.04", "0.035"])
    return mix((thump, 0, 0.9), (blast, 0, 0.8), (pop, 0, 0.4), effects=["reverb", "20", "50", "40"])


def explosion():
    thump = synth(1.4, "sine", "70/28", effects=["fade", "l", "0.003", "1.4", "1.35"])
    roar = synth(1.6, "brownnoise", "pinknoise", "mix",
                 effects=["lowpass", "1100", "fade", "q", "0.002", "1.6", "1.5"])
    crack = synth(0.12, "whitenoise", effects=["highpass", "1200", "fade", "0", "0.12", "0.11"])
    return mix((thump, 0, 1.0), (roar, 0, 0.9), (crack, 0, 0.5),
               effects=["overdrive", "6", "reverb", "40", "50", "70"])


def gravity_suck():
    """Swirling 'shoop' falling into the well."""
    tone = synth(0.7, "sine", "1400/140", effects=["tremolo", "18", "70", "fade", "q", "0.02", "0.7", "0.3"])
    air = synth(0.7, "pinknoise", effects=["bandpass", "1200", "2q", "fade", "q", "0.05", "0.7", "0.4"])
    return mix((tone, 0, 0.7), (air, 0, 0.4), effects=["flanger", "phaser", "0.8", "0.74", "3", "0.4", "0.5", "-t"])


def portal_warp():
    """A bright rising zip with a shimmer."""
    zip_ = synth(0.45, "sine", "260/2200", effects=["tremolo", "32", "60", "fade", "q", "0.01", "0.45", "0.2"])
    shimmer = synth(0.45, "triangle", "1300/3300", effects=["vol", "0.3", "fade", "q", "0.1", "0.45", "0.3"])
    return mix((zip_, 0, 0.8), (shimmer, 0, 0.5), effects=["echo", "0.8", "0.7", "60", "0.35"])


def spring_boing(base, length):
    """The cartoon 'boing': a tone whose pitch wobbles up and down, less and less."""
    wobble = []
    for i, cents in enumerate((450, -800, 650, -500, 380, -260, 160, -90)):
        wobble.append("0,%d,%.3f" % (cents, 0.035 + 0.005 * i))
    tone = synth(length, "sine", base, effects=["vol", "0.5", "bend", "-f", "50"] + wobble
                 + ["fade", "t", "0.005", length, length * 0.9])
    return mix((tone, 0, 0.9), effects=["lowpass", "2500"])


def steam_hiss():
    return synth(0.45, "whitenoise", effects=["highpass", "2500", "lowpass", "9000",
                                             "fade", "q", "0.04", "0.45", "0.3"])


def suck_in():
    """The quick 'thwup' of a ragdoll pulled into a cannon."""
    pull = synth(0.22, "sine", "180/900", effects=["fade", "q", "0.005", "0.22", "0.08"])
    air = synth(0.22, "pinknoise", effects=["highpass", "600", "fade", "q", "0.1", "0.22", "0.05"])
    pop = synth(0.06, "sine", "600/200", effects=["fade", "l", "0", "0.06", "0.05"])
    return mix((pull, 0, 0.7), (air, 0, 0.35), (pop, 0.2, 0.6))


def pluck(note, length=0.9):
    return synth(length, "pluck", note, effects=["fade", "l", "0", length, length * 0.8])


def jingle():
    """Level complete: a rising arpeggio landing on a bright chord."""
    notes = [("C5", 0.0), ("E5", 0.1), ("G5", 0.2), ("C6", 0.32)]
    parts = [(pluck(n, 0.5), t, 0.7) for n, t in notes]
    chord = [(pluck(n, 1.1), 0.46, 0.55) for n in ("C5", "E5", "G5", "C6")]
    sparkle = synth(0.8, "sine", "C7", effects=["tremolo", "12", "80", "fade", "l", "0", "0.8", "0.7", "vol", "0.2"])
    return mix(*parts, *chord, (sparkle, 0.5, 1.0), effects=["reverb", "30", "40", "60"])


def click():
    tick = synth(0.035, "square", "1900", effects=["fade", "l", "0", "0.035", "0.03"])
    knock = synth(0.05, "sine", "700/300", effects=["fade", "l", "0", "0.05", "0.045"])
    return mix((tick, 0, 0.35), (knock, 0, 0.8))


def whoosh(rising, length=0.35):
    sweep = "300-2600" if rising else "2600-300"
    air = synth(length, "pinknoise", effects=["sinc", sweep, "fade", "q", length * 0.4, length, length * 0.5])
    return process(air, "sinc", "200-6000")


def chime(notes, gap=0.12):
    parts = [(synth(0.6, "sine", n, "sine", "mix", n, effects=["fade", "l", "0", "0.6", "0.55"]), i * gap, 0.6)
             for i, n in enumerate(notes)]
    return mix(*parts, effects=["reverb", "25"])


def gear_loop(clicks=6, gap=0.045):
    """The level select's gears, played looped while the list moves: ratchet clicks every `gap` seconds
    over a soft rumble that pulses with them, exactly clicks x gap long so that the loop keeps the beat."""
    length = clicks * gap
    tick = synth(0.02, "square", "2400", effects=["fade", "l", "0", "0.02", "0.018"])
    clack = synth(0.03, "sine", "900/500", effects=["fade", "l", "0", "0.03", "0.028"])
    rumble = synth(length, "brownnoise", effects=["lowpass", "380", "tremolo", round(1 / gap, 3), "45"])
    parts = [(tick, i * gap, 0.5) for i in range(clicks)] + [(clack, i * gap, 0.6) for i in range(clicks)]
    return LoopRecipe(mix(*parts, (rumble, 0, 0.5)), length)


class LoopRecipe:
    """A sound made to loop: written at exactly `length` seconds, not trimmed, barely faded."""

    def __init__(self, path, length):
        self.path = path
        self.length = length


def finish_loop(loop, dest, peak_db=-1.5):
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    process_to(loop.path, dest, "trim", "0", loop.length, "fade", "t", "0.002", loop.length, "0.002",
               "norm", peak_db)


# (folder, file name, recipe, purpose)
SOUNDS = [
    (PRELOAD, "collision_ragdoll_environment_00.wav", body_thud, "a ragdoll bumping into things"),
    (PRELOAD, "collision_environment_environment_01.wav", lambda: wood_knock(190), "wooden bodies colliding"),
    (PRELOAD, "collision_environment_environment_03.wav", lambda: wood_knock(240), "wooden bodies colliding"),
    (PRELOAD, "collision_environment_environment_04.wav", lambda: wood_knock(155), "wooden bodies colliding"),
    (PRELOAD, "collision_environment_environment_07.wav", lambda: wood_knock(275), "wooden bodies colliding"),
    (PRELOAD, "collision_environment_environment_08.wav", lambda: wood_knock(210), "wooden bodies colliding"),
    (PRELOAD, "collision_environment_environment_metal_01.wav", lambda: metal_clank(380), "metal bodies colliding"),
    (PRELOAD, "collision_environment_environment_metal_02.wav", lambda: metal_clank(460), "metal bodies colliding"),
    (PRELOAD, "collision_environment_environment_metal_03.wav", lambda: metal_clank(310), "metal bodies colliding"),
    (PRELOAD, "cannon_small_01.wav", lambda: cannon_shot(0.35, 190, 70, 2800), "cannon shot at a near crosshair"),
    (PRELOAD, "cannon_medium_01.wav", lambda: cannon_shot(0.5, 140, 50, 2000),
     "cannon shot at a middle-distance crosshair"),
    (PRELOAD, "cannon_large_01.wav", lambda: cannon_shot(0.75, 110, 38, 1500), "cannon shot at a far crosshair"),
    (PRELOAD, "explosion_large_01.wav", explosion, "a bomb going off"),
    (PRELOAD, "use_gravity_well_01.wav", gravity_suck, "a gravity well swallowing a ragdoll"),
    (PRELOAD, "portal_warp_05.wav", portal_warp, "a ragdoll passing through a portal"),
    (PRELOAD, "spring_01.wav", lambda: spring_boing(180, 0.5), "a sprung slider bouncing back"),
    (PRELOAD, "spring_02.wav", lambda: spring_boing(230, 0.45), "a sprung slider bouncing back"),
    (PRELOAD, "spring_03.wav", lambda: spring_boing(150, 0.55), "a sprung slider bouncing back"),
    (PRELOAD, "steam_short_01.wav", steam_hiss, "steam puff as a ragdoll switches into another cannon"),
    (PRELOAD, "suck_in_cannon_01.wav", suck_in, "a ragdoll being pulled into another cannon"),
    (PRELOAD, "complete_level_01.wav", jingle, "level complete"),
    (MENU, "click_button.wav", click, "menu button click"),
    (MENU, "enter_options_&_level_screen.wav", lambda: whoosh(True), "options or level select sliding in"),
    (MENU, "exit_options_&_level_screen.wav", lambda: whoosh(False), "options or level select sliding out"),
    (MENU, "enter_about_screen.wav", lambda: whoosh(True, 0.5), "about screen sliding in"),
    (MENU, "exit_about_screen.wav", lambda: whoosh(False, 0.5), "about screen sliding out"),
    (MENU, "enter_main_screen.wav", lambda: chime(["G5", "C6", "E6"]), "arriving at the main menu"),
    (MENU, "gears_set_b_6.wav", gear_loop, "level select gears turning while scrolling (a seamless loop)"),
]


def generate(data_dir, manifest):
    for folder, name, recipe, purpose in SOUNDS:
        made = recipe()
        dest = "%s/%s/%s" % (data_dir, folder, name)
        if isinstance(made, LoopRecipe):
            finish_loop(made, dest)
        else:
            finish(made, dest)
        manifest.append((folder + "/" + name, purpose))
