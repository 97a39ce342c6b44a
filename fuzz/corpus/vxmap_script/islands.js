// Islands: a two-player skirmish map raised from fractal noise, with oil scattered over the land.
var W = 48;
var H = 40;
var WATER = 17;

var noise = generateFractalValueNoise(W, H, 1000, 6, 32, 510, [], true);
var height = noise.slice(0, W * H);
var texture = height.map(function(h) {
	if (h < 150) {
		return WATER;
	}
	return h > 420 ? (40 | (gameRand(4) << ROTSHIFT)) : gameRand(10);
});

function tileCentre(x, y) {
	return [x * 128 + 64, y * 128 + 64];
}

var structures = [
	{name: "A0CommandCentre", position: [6 * 128, 6 * 128], direction: 0, modules: 0, player: 0},
	{name: "A0CommandCentre", position: [(W - 7) * 128, (H - 7) * 128], direction: 32768, modules: 0, player: 1},
	{name: "A0LightFactory", position: tileCentre(11, 6), direction: 16384, modules: 1, player: 0},
];
var droids = [
	{name: "ConstructionDroid", position: tileCentre(8, 9), direction: 0, player: 0},
	{name: "ConstructionDroid", position: tileCentre(W - 9, H - 10), direction: 0, player: 1},
];
var features = Array.from({length: 8}, function() {
	return {name: "OilResource", position: tileCentre(2 + gameRand(W - 4), 2 + gameRand(H - 4)), direction: 0};
});
log("islands " + W + "x" + H + (preview ? " preview" : ""));
setMapData(W, H, texture, height, structures, droids, features);
