var calls = 0;
var t = [1, 2, 3, 4];
Object.defineProperty(t, 2, {get: function() { if (calls++ < 2) setMapData(2, 2, [0, 0, 0, 0], [0, 0, 0, 0], [], [], []); return 7; }});
var s = [{name: "S", position: [64, 64], direction: 0, modules: 1, player: -1}];
var d = [{name: "D", position: {length: 2}, direction: 65535, player: 10}];
var f = [{name: 5, position: [1e10, -1e10], direction: 3}];
setMapData(2, 2, t, [0, 510, 511, -1], s, d, f);
