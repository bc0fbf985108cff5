#!/usr/bin/env python3
"""A second, separate implementation of the name suggester, written from the rules rather than
from the C++ code. name_suggester_test.cpp's golden table holds what this prints; run it again
when a rule or a table changes and compare."""

MASK = 0xFFFFFFFF
STEP = 0x6D2B79F5

HEADS = ("Ael Aer Ald Bal Bel Bor Bran Bryn Cael Cal Cor Dain Dar Del Dor Drav Eld Fael Fen Fin Gael Gar Gor Hal "
         "Har Jor Kael Kal Keld Kor Kyr Lan Lor Lun Lys Mal Mer Mor Myr Nal Ner Nor Orl Quel Ral Rav Ren Sar Sel "
         "Syl Tal Tar Thal Thor Tor Uld Vael Val Vel Vor Wyn Xal Yor Zal Zan Zeph Zor").split()
FEMALE = "a ia ara ana ena ina ira ora essa elle ella iel ith yn ine una enya anna alia andra".split()
MALE = "an en in on or us ic ik ek os ir ion ian ius ald orn ath oth imir arion eon".split()
FRONTS = ("Storm Iron Shadow Dawn Night Frost Fire Stone Oak Raven Wolf Dragon Moon Star Sun Wind Thunder Silver "
          "Gold Steel Ash Blood Bright Dark Swift Strong Winter Ember Thorn Hawk Bear Lion Grim Battle War Wild Mist "
          "Rune Spell Light Gloom Sea Flame Dusk Elder Amber Crow Falcon Fox Stag Grey").split()
BACKS = ("blade heart fist shield hammer bane born breaker walker rider seeker song wood brook fall forge helm mane "
         "claw fang hand foot strider runner caller weaver binder keeper watcher slayer hunter bringer singer whisper "
         "veil spear bow sword leaf peak vale ridge crest brand mark scar").split()
EPITHETS = ("Bold Brave Wise Swift Strong Silent Grim Just Fearless Valiant Wanderer Hunter Seeker Unbroken Steadfast "
            "Cunning Mighty Young Elder Tall Grey Fair Kind Loyal Proud Patient Watchful Wild Lucky Lost Lone Stout "
            "Sly Wary Bright Dauntless Tireless Vigilant Gallant Humble Stubborn Restless Quiet Faithful Fierce Noble "
            "Merciful Relentless Unyielding Wayfarer Exile Pilgrim Nomad Sage Stranger").split()
TOWNS = ("Ashvale Brackenford Corvath Dunhollow Eldermere Fallowmist Gildenreach Hollowmere Ironcliff Kestrelby "
         "Lowmarsh Mirrowdeep Northwold Quillstone Saltmere Thornwick Umberglen Yarrowby").split()
BLOCKED = "anus anal moron koran coran malandr aerith warhammer battlehammer ravenclaw windbreaker".split()


class Mulberry:
    def __init__(self, state):
        self.state = state

    def draw(self):
        self.state = (self.state + STEP) & MASK
        z = self.state
        z = ((z ^ (z >> 15)) * (z | 1)) & MASK
        z = (z ^ ((z + ((z ^ (z >> 7)) * (z | 61))) & MASK)) & MASK
        return z ^ (z >> 14)

    def pick(self, table):
        return table[(self.draw() * len(table)) >> 32]


def suggest(sex, seed):
    rng = Mulberry(seed)
    for _ in range(64):
        head = rng.pick(HEADS)
        ending = rng.pick(MALE if sex == 1 else FEMALE)
        h = rng.draw()
        bad = len(ending) > 1 and (head[-1] == ending[1] or head[-2:] == ending[-2:])
        name = head + ending
        if h < 0x1EB851EC:
            pass
        elif h < 0x8CCCCCCD:
            front, back = rng.pick(FRONTS), rng.pick(BACKS)
            bad = bad or front[-1] == back[0]
            name = f"{name} {front}{back}"
        elif h < 0xCCCCCCCD:
            name = f"{name} the {rng.pick(EPITHETS)}"
        else:
            name = f"{name} of {rng.pick(TOWNS)}"
        if not bad and not any(word in name.lower() for word in BLOCKED):
            return name, rng.state
    return ("Kaelan" if sex == 1 else "Kaela"), rng.state


if __name__ == "__main__":
    for seed in (0, 1, 2, 7, 42, 1000, 0xDEADBEEF, 0x12345678, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 3141592653):
        for sex in (0, 1):
            name, state = suggest(sex, seed)
            print(f'      {{0x{seed:08X}u, {sex}, "{name}", 0x{state:08X}u}},')
