# The picture and the log of an acts view run (actsview.sh): the picture's
# size, its pixels and the boxes the run logged.
import re
from pngpixels import load


class Shot:
    def __init__(self, picture, log):
        self.w, self.h, self._px = load(picture)
        self.log = open(log, encoding="utf-8").read()

    def rgb(self, x, y):
        p = self._px(x, y)
        return tuple(int(p[i:i + 2], 16) for i in (1, 3, 5))

    @staticmethod
    def ink(c):  # text or a line on the white page
        return max(c) < 215

    def shown(self, b):  # above the status bar at the bottom of the window
        return b[0] >= 0 and b[1] >= 0 and b[0] + b[2] <= self.w and b[1] + b[3] <= self.h - 40

    def boxes(self, name):  # x, y, width, height of each logged item
        m = re.search(r"ZMO_SHOT_DOC: %s при (.*)" % name, self.log)
        return [tuple(int(v) for v in b.split(",")) for b in m[1].split("; ") if b] if m else []

    def inked(self, x0, x1, y0, y1):
        return sum(1 for x in range(x0, x1) for y in range(y0, y1) if self.ink(self.rgb(x, y)))
