"""SSIM of grey page renders, shared by the bench comparison tools.

read_pgm reads a binary PGM as a float array (numpy); ssim gives the mean SSIM
as Wang, Bovik, Sheikh and Simoncelli define it (2004).
"""


def read_pgm(path):
    import numpy as np
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return np.frombuffer(data, dtype=np.uint8, count=width * height, offset=pos).reshape(height, width).astype(
        np.float64)


def gaussian_filter(a, sigma=1.5, radius=5):
    """a filtered with an 11 x 11 Gaussian (sigma 1.5), valid region only."""
    import numpy as np
    t = np.arange(-radius, radius + 1, dtype=np.float64)
    g = np.exp(-t * t / (2 * sigma * sigma))
    g /= g.sum()
    n = 2 * radius + 1
    rows = sum(g[i] * a[i:a.shape[0] - n + 1 + i, :] for i in range(n))
    return sum(g[i] * rows[:, i:rows.shape[1] - n + 1 + i] for i in range(n))


def ssim(x, y):
    """Mean SSIM as Wang, Bovik, Sheikh and Simoncelli define it (2004):
    11 x 11 Gaussian windows of sigma 1.5, K1 = 0.01, K2 = 0.03, L = 255."""
    import numpy as np
    if x.shape != y.shape:
        # Pages of the same picture may differ by a pixel of rounding: resample
        # the second to the first (nearest neighbour).
        rows = (np.arange(x.shape[0]) * y.shape[0] // x.shape[0]).clip(0, y.shape[0] - 1)
        cols = (np.arange(x.shape[1]) * y.shape[1] // x.shape[1]).clip(0, y.shape[1] - 1)
        y = y[rows][:, cols]
    if min(x.shape) < 11:
        return 1.0 if np.array_equal(x, y) else 0.0
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    ux, uy = gaussian_filter(x), gaussian_filter(y)
    vx = gaussian_filter(x * x) - ux * ux
    vy = gaussian_filter(y * y) - uy * uy
    vxy = gaussian_filter(x * y) - ux * uy
    s = ((2 * ux * uy + c1) * (2 * vxy + c2)) / ((ux * ux + uy * uy + c1) * (vx + vy + c2))
    return float(s.mean())
