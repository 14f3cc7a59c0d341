"""The ragdolls' voices, spoken by espeak-ng: the cries as they leave a cannon,
the crowd cheering a new best score, and the main-menu ragdoll's one-liners and
complaints when poked. Voices are high, quick and bright so they come out
cheeky rather than eerie; a touch of room and a little pitch lift finish them.
"""

from sox import finish, mix, process, speak, synth

PRELOAD = "sound_to_preload/snd"
MENU = "snd"


def cartoon(text, voice, pitch=75, speed=185, lift=150):
    """One spoken line, lifted in pitch and lightly roomed."""
    raw = speak(text, voice=voice, pitch=pitch, speed=speed)
    return process(raw, "vol", "0.5", "pitch", lift, "highpass", "120", "reverb", "15", "50", "20")


def cheer(seed):
    """A small crowd of ragdolls shouting together over a patter of claps."""
    lines = [("Hooray!", "en-us+m3", 80), ("Yay!", "en-us+f3", 90), ("Woo hoo!", "en-us+m1", 70),
             ("Yeah!", "en-us+f2", 85), ("Bravo!", "en-us+m7", 75)]
    parts = []
    for i in range(4):
        text, voice, pitch = lines[(seed + i) % len(lines)]
        raw = speak(text, voice=voice, pitch=pitch + 5 * ((seed + i) % 3), speed=175 + 10 * i)
        parts.append((process(raw, "vol", "0.5", "pitch", 120 + 60 * ((seed * 3 + i) % 4)), 0.04 * ((seed + i * 2) % 5), 0.6))
    clap = synth(0.025, "whitenoise", effects=["bandpass", "1800", "1.5q", "fade", "l", "0", "0.025", "0.02"])
    for k in range(14):
        parts.append((clap, 0.05 + ((k * 7 + seed * 5) % 23) * 0.05, 0.35))
    return mix(*parts, effects=["reverb", "35", "50", "60"])


CRIES = [
    ("Wheeee!", "en-us+m3", 80, 170),
    ("Here I go!", "en-us+f3", 85, 200),
    ("Yahoooo!", "en-us+m1", 75, 180),
    ("Whoa oh oh!", "en-us+f2", 90, 190),
    ("Cannonball!", "en-us+m7", 80, 200),
    ("Look at me!", "en-us+f4", 88, 200),
]

ONE_LINERS = [
    ("Fire me again!", "en-us+m3"),
    ("I was born for this.", "en-us+m3"),
    ("Is it my turn yet?", "en-us+m3"),
    ("Wheee, that was fun!", "en-us+m3"),
    ("I love flying!", "en-us+m3"),
]

POKES = [
    ("Hey!", "en-us+m3"),
    ("Ouch!", "en-us+m3"),
    ("That tickles!", "en-us+m3"),
    ("Stop poking me!", "en-us+m3"),
]


def sounds():
    out = []
    for i, (text, voice, pitch, speed) in enumerate(CRIES, 1):
        out.append((PRELOAD, "Ragdoll_VO_Canon_Fire_%02d.wav" % i,
                    lambda t=text, v=voice, p=pitch, s=speed: cartoon(t, v, p, s),
                    'a ragdoll crying "%s" as it is fired' % text))
    for n in (10, 11, 12):
        out.append((PRELOAD, "ragdolls_cheer_%d.wav" % n, lambda n=n: cheer(n),
                    "ragdolls cheering a new best score (the three take turns)"))
    for i, (text, voice) in enumerate(ONE_LINERS, 1):
        out.append((MENU, "one_liners_ragdoll_%02d.wav" % i, lambda t=text, v=voice: cartoon(t, v, 70, 175, 120),
                    'main-menu ragdoll saying "%s"' % text))
    for i, (text, voice) in enumerate(POKES, 1):
        out.append((MENU, "ragdoll_poked_%02d.wav" % i, lambda t=text, v=voice: cartoon(t, v, 80, 190, 160),
                    'main-menu ragdoll, poked: "%s"' % text))
    return out


def generate(data_dir, manifest):
    for folder, name, recipe, purpose in sounds():
        finish(recipe(), "%s/%s/%s" % (data_dir, folder, name))
        manifest.append((folder + "/" + name, purpose))
