"""The application icon's page, shared by tools/make_app_icon.py (32 px) and
tools/make_hicolor_icons.py (24 px): a white sheet outlined in black with its top-right corner
folded over (shaded), and a grey shadow along its right and bottom edges, drawn into a grid
made by new_grid."""


def new_grid(width, height):
    """A grid of transparent pixels (rows of palette letters) with the two functions that draw
    into it, clipped to its edges: put(x, y, c) and rect(x0, y0, x1, y1, c), corners included."""
    px = [[' '] * width for _ in range(height)]

    def put(x, y, c):
        if 0 <= x < width and 0 <= y < height:
            px[y][x] = c

    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                put(x, y, c)

    return px, put, rect


def draw_page(put, rect, left, top, right, bottom, fold):
    rect(left + 1, bottom + 1, right + 1, bottom + 1, 'g')
    rect(right + 1, top + fold + 1, right + 1, bottom + 1, 'g')
    rect(left, top, right, bottom, 'w')
    for y in range(top, top + fold):
        for x in range(right - fold + 1 + (y - top), right + 1):
            put(x, y, ' ')
    for x in range(left, right - fold + 1):
        put(x, top, 'k')
    for y in range(top, bottom + 1):
        put(left, y, 'k')
    for x in range(left, right + 1):
        put(x, bottom, 'k')
    for y in range(top + fold, bottom + 1):
        put(right, y, 'k')
    for y in range(top + 1, top + fold):
        for x in range(right - fold + 1, right - fold + 1 + (y - top)):
            put(x, y, 's')
    for x in range(right - fold, right + 1):
        put(x, top + fold, 'k')
    for y in range(top, top + fold + 1):
        put(right - fold, y, 'k')
    for i in range(fold + 1):
        put(right - fold + i, top + i, 'k')
