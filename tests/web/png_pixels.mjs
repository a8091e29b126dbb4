// PNG decoding for the tests: a file's pixels as RGBA, whatever its colour type and depth (no
// interlace: the programs write none), through node's zlib.
import zlib from 'node:zlib';

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// {width, height, rgba: Uint8Array}; throws on a file that is not such a PNG.
export function decodePng(bytes) {
  const b = Buffer.from(bytes);
  if (b.length < 8 || signature.some((v, k) => b[k] !== v)) throw new Error('not a PNG file');
  let at = 8, width = 0, height = 0, depth = 0, type = 0, interlace = 0;
  let palette = null, transparency = null;
  const data = [];
  while (at + 8 <= b.length) {
    const length = b.readUInt32BE(at);
    const kind = b.toString('latin1', at + 4, at + 8);
    const body = b.subarray(at + 8, at + 8 + length);
    at += 12 + length;
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'tRNS') transparency = body;
    else if (kind === 'IDAT') data.push(body);
    else if (kind === 'IEND') break;
  }
  if (interlace !== 0) throw new Error('interlaced PNG');
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  if (!channels) throw new Error(`colour type ${type}`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const bitsPerPixel = channels * depth;
  const stride = Math.ceil((width * bitsPerPixel) / 8);
  const step = Math.max(1, bitsPerPixel >> 3);
  const rows = new Uint8Array(stride * height);
  let prev = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= step ? row[x - step] : 0, up = prev[x], c = x >= step ? prev[x - step] : 0;
      let v = src[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += up;
      else if (filter === 3) v += (a + up) >> 1;
      else if (filter === 4) {
        const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      } else if (filter !== 0) throw new Error(`filter ${filter}`);
      row[x] = v & 0xff;
    }
    prev = row;
  }
  const sample = (row, index) => {
    // The index-th sample of the row at the file's depth (8 or less; 16 keeps its high byte).
    if (depth === 8) return row[index];
    if (depth === 16) return row[index * 2];
    const perByte = 8 / depth;
    const byte = row[Math.floor(index / perByte)];
    const shift = 8 - depth * ((index % perByte) + 1);
    return (byte >> shift) & ((1 << depth) - 1);
  };
  const scale = depth < 8 && type !== 3 ? 255 / ((1 << depth) - 1) : 1;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; ++y) {
    const row = rows.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      const s = (k) => sample(row, x * channels + k) * scale;
      if (type === 3) {
        const i = sample(row, x);
        rgba.set([palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2],
                  transparency && i < transparency.length ? transparency[i] : 255], o);
      } else if (type === 0) rgba.set([s(0), s(0), s(0), 255], o);
      else if (type === 4) rgba.set([s(0), s(0), s(0), s(1)], o);
      else if (type === 2) rgba.set([s(0), s(1), s(2), 255], o);
      else rgba.set([s(0), s(1), s(2), s(3)], o);
    }
  }
  return { width, height, rgba };
}

// Where two pictures differ: null when every pixel is equal, else a sentence saying where.
export function pixelDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    return `size ${b.width}x${b.height}, expected ${a.width}x${a.height}`;
  let count = 0, first = -1;
  for (let k = 0; k < a.width * a.height; ++k) {
    for (let c = 0; c < 4; ++c)
      if (a.rgba[k * 4 + c] !== b.rgba[k * 4 + c]) {
        if (first < 0) first = k;
        ++count;
        break;
      }
  }
  if (count === 0) return null;
  return `${count} pixels differ, the first at (${first % a.width}, ${Math.floor(first / a.width)})`;
}
