-- The window of our game's logical screen, no vsync: frames run back to back.
function love.conf(t)
    t.identity = 'zandoro2-bench'
    t.window.title = 'scene 253'
    t.window.width = 480
    t.window.height = 320
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
end
