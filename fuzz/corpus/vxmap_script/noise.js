var n = generateFractalValueNoise(7, 4, 100, 5, 8, 510, [[0, 0, 3, 3, function(x, y, l, r) { return r - 1; }]], true);
var m = generateFractalValueNoise(5, 3, 4294967295, 4294967295, 1, 0, [], false);
var h = m.slice(0, 15).map(function(v) { return v % 600; });
setMapData(5, 3, n.slice(0, 15), h, [], [], []);
log(n.length + " " + m.length);
