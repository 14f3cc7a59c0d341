"""The one warm palette every generated image draws from.

Colours are (r, g, b) floats in 0..1. Keeping them in one place is what keeps
the ragdolls, the props, the HUD and the backgrounds looking like one game.
"""


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# Outlines: a soft warm near-black instead of pure black.
INK = hex_rgb("#3a2a22")
INK_SOFT = hex_rgb("#5a4336")

# Ragdoll suit and skin.
SUIT = hex_rgb("#e8743a")
SUIT_LIGHT = hex_rgb("#f59a5c")
SUIT_DARK = hex_rgb("#b9532a")
SKIN = hex_rgb("#f6dfb8")
SKIN_SHADE = hex_rgb("#e2bf8e")
GLOVE = hex_rgb("#4a3a33")

# Warm neutrals.
CREAM = hex_rgb("#fbf1dc")
SAND = hex_rgb("#ecd3a0")
PAPER = hex_rgb("#f3e4c4")

# Wood.
WOOD_LIGHT = hex_rgb("#deaa66")
WOOD = hex_rgb("#c58a4b")
WOOD_DARK = hex_rgb("#8f5a2e")
WOOD_GRAIN = hex_rgb("#a56c38")

# Metal (slightly warm greys so they sit with the wood).
METAL_LIGHT = hex_rgb("#d5d9d8")
METAL = hex_rgb("#a3aaab")
METAL_DARK = hex_rgb("#6c7474")
METAL_DEEP = hex_rgb("#4b5253")
RIVET = hex_rgb("#eef0ea")

# Other metals, for rooms and props that want them.
BRASS = hex_rgb("#d9b45a")
BRASS_DARK = hex_rgb("#9c7a2c")
COPPER = hex_rgb("#d98a5a")
COPPER_DARK = hex_rgb("#9a5332")
ICE = hex_rgb("#cfeef5")
ICE_DEEP = hex_rgb("#8fcbe0")

# Accents.
RED = hex_rgb("#d8493b")
RED_DARK = hex_rgb("#9e2f27")
GOLD = hex_rgb("#f3c04f")
GOLD_DARK = hex_rgb("#c48b22")
TEAL = hex_rgb("#3f9089")
TEAL_DARK = hex_rgb("#2a625d")
SKY = hex_rgb("#9fd0dc")
SKY_DEEP = hex_rgb("#6fb2c6")
GRASS = hex_rgb("#8cb456")
GRASS_DARK = hex_rgb("#5f8a36")
EARTH = hex_rgb("#9b6b43")
EARTH_DARK = hex_rgb("#744b2c")
PURPLE = hex_rgb("#8a63b8")
PURPLE_DARK = hex_rgb("#5b3f86")
VIOLET_GLOW = hex_rgb("#d9b8ff")
BLUEPRINT = hex_rgb("#2f5f86")
BLUEPRINT_LINE = hex_rgb("#8fb9d8")
WHITE = (1.0, 1.0, 1.0)
FIRE_CORE = hex_rgb("#fff4c2")
FIRE_YELLOW = hex_rgb("#ffd250")
FIRE_ORANGE = hex_rgb("#f98b2c")
FIRE_RED = hex_rgb("#d64026")
SMOKE = hex_rgb("#6b5f58")


def mix(a, b, t):
    """Linear mix of two colours, t = 0 gives a."""
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def lighter(c, t=0.35):
    return mix(c, WHITE, t)


def darker(c, t=0.35):
    return mix(c, (0.0, 0.0, 0.0), t)
