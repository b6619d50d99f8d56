# Writes res/quorvan.xpm, the 32 x 32, 16-colour application icon: a page of text above a
# thread tree. Run it after changing the picture: python3 tools/make_app_icon.py
import os

from icon_page import draw_page, new_grid

W = H = 32
pal = {
    ' ': 'None',     # transparent
    'k': '#000000',  # outline
    'w': '#FFFFFF',  # page
    's': '#C0C0C0',  # fold shade
    'g': '#808080',  # shadow
    'b': '#000080',  # text lines (navy)
    'B': '#0000FF',  # link lines
    'r': '#800000',  # thread line
    'R': '#FF0000',  # root posting
    'y': '#FFFF00',  # leaf posting
    'G': '#008000',  # tree glyphs
    'c': '#00FFFF',  # highlight
    'o': '#808000',  # olive
    't': '#008080',  # teal
    'm': '#800080',  # purple
    'M': '#FF00FF',
}
px, put, rect = new_grid(W, H)
# page with a folded corner, 4..25 x 1..30
L, T, Rr, Bt, F = 3, 1, 24, 29, 6
draw_page(put, rect, L, T, Rr, Bt, F)
# text lines at the top
for y, x1 in ((4, 16), (6, 14), (8, 20), (10, 18)):
    rect(L + 3, y, x1, y, 'b')
# the thread tree below: a root posting and its replies
def node(x, y, fill):
    rect(x, y - 1, x + 2, y + 1, fill)
    put(x, y - 1, 'k'); put(x + 2, y - 1, 'k'); put(x, y + 1, 'k'); put(x + 2, y + 1, 'k')
rows = [(13, 0, 'R'), (16, 1, 'y'), (19, 2, 'y'), (22, 1, 'y'), (25, 0, 'R')]
for y, depth, fill in rows:
    x = L + 3 + depth * 4
    if depth:
        # glyph: vertical from the row above and a branch to the node
        put(x - 3, y, 'G'); put(x - 2, y, 'G'); put(x - 1, y, 'G')
    node(x, y, fill)
    rect(x + 4, y, min(x + 4 + 8 - depth * 2, Rr - 2), y, 'B')
# vertical tree lines
for y in range(15, 23):
    put(L + 3 + 1, y, 'G')
for y in range(18, 20):
    put(L + 3 + 5, y, 'G')
chars = list(pal)
out = ['/* XPM */', 'static const char* const quorvan_xpm[] = {',
       '"%d %d %d 1",' % (W, H, len(pal))]
for c in chars:
    out.append('"%s c %s",' % (c, pal[c]))
for y in range(H):
    out.append('"%s"%s' % (''.join(px[y]), ',' if y < H - 1 else ''))
out.append('};')
open(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), 'res', 'quorvan.xpm'), 'w').write('\n'.join(out) + '\n')
