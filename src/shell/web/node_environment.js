// Gives the program Node's environment (emscripten's own holds only a few made-up variables),
// so settings come from QZT_* variables and the config file as in the native build.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (const name of Object.keys(ENV)) delete ENV[name];
  Object.assign(ENV, process.env);
});
