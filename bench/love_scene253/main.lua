-- bench/scene253.lvl (and bench/scene1003.lvl) written for LÖVE 11 (Lua and Box2D), as the yardstick
-- of our whole frame: a floor, two walls and a block of crates and balls, drawn with our own images
-- over the same background, one present per frame, a fixed step of 0.02 s. Run through
-- bench/compare-love: the arguments are the data folder, the frames to time, the frames to skip before
-- them (the same our side skips) and the layout ("253" or "1003"). It prints the wall and the CPU
-- milliseconds per timed frame; the CPU time is the whole process's (os.clock), Mesa's threads included.
local data = arg[2] or 'data'
local frames = tonumber(arg[3] or '600')
local skip = tonumber(arg[4] or '100')
local layout = arg[5] or '253'

-- Rows and columns of the block, the bodies' size and spacing, and the first body's centre, in pixels.
local layouts = {
    ['253'] = { rows = 10, cols = 25, size = 16, dx = 18, dy = 20, shift = 4, x0 = 24, y0 = 60 },
    ['1003'] = { rows = 20, cols = 50, size = 8, dx = 9, dy = 10, shift = 2, x0 = 16, y0 = 44 },
}

local function image(name)
    local f = assert(io.open(data .. '/img/' .. name .. '.png', 'rb'))
    local bytes = f:read('*a')
    f:close()
    return love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, name .. '.png')))
end

local world, bodies, images = nil, {}, {}
local frame, started_wall, started_cpu = 0, nil, nil

-- LÖVE takes pixels and hands Box2D metres, 32 pixels to the metre, so that our 16-pixel crates are
-- Box2D's half-metre ones; y up as in our game.
local meter = 32
-- Our game's gravity: one world unit (320 pixels) per second squared, downwards.
local gravity = -320

local function add(x, y, w, h, kind, texture, dynamic)
    local body = love.physics.newBody(world, x, y, dynamic and 'dynamic' or 'static')
    local shape
    if kind == 'ball' then
        shape = love.physics.newCircleShape(w / 2)
    else
        shape = love.physics.newRectangleShape(w, h)
    end
    love.physics.newFixture(body, shape, dynamic and 1 or 0)
    bodies[#bodies + 1] = { body = body, w = w, h = h, image = images[texture] }
end

function love.load()
    love.physics.setMeter(meter)
    world = love.physics.newWorld(0, gravity, true)
    for _, name in ipairs({ 'bg_blueprint', 'ground', 'brick_tile', 'wood_crate', 'metal_ball' }) do
        images[name] = image(name)
    end
    add(240, 0, 1024, 64, 'box', 'ground', false)
    add(-8, 200, 16, 400, 'box', 'brick_tile', false)
    add(488, 200, 16, 400, 'box', 'brick_tile', false)
    local l = assert(layouts[layout], 'layout 253 or 1003')
    for row = 0, l.rows - 1 do
        for col = 0, l.cols - 1 do
            local x, y = l.x0 + col * l.dx + (row % 2) * l.shift, l.y0 + row * l.dy
            if (row + col) % 2 == 0 then
                add(x, y, l.size, l.size, 'box', 'wood_crate', true)
            else
                add(x, y, l.size, l.size, 'ball', 'metal_ball', true)
            end
        end
    end
end

-- LÖVE's own loop sleeps a millisecond every frame; ours does not, so neither does this one.
function love.run()
    love.load(arg)
    return function()
        if frame == skip then
            started_wall, started_cpu = love.timer.getTime(), os.clock()
        elseif frame == skip + frames then
            local wall = (love.timer.getTime() - started_wall) * 1000 / frames
            local cpu = (os.clock() - started_cpu) * 1000 / frames
            print(string.format('love_ms_per_frame wall %.3f cpu %.3f bodies %d', wall, cpu, #bodies))
            return 0
        end
        love.event.pump()
        for name in love.event.poll() do
            if name == 'quit' then
                return 0
            end
        end
        love.update(0.02)
        love.graphics.origin()
        love.graphics.clear(0, 0, 0, 1)
        love.draw()
        love.graphics.present()
        frame = frame + 1
    end
end

function love.update()
    -- The fixed step, whatever time passed, as our game steps.
    world:update(0.02)
end

function love.draw()
    local bg = images.bg_blueprint
    love.graphics.draw(bg, 0, 0, 0, 480 / bg:getWidth(), 320 / bg:getHeight())
    for _, b in ipairs(bodies) do
        local x, y = b.body:getPosition()
        local img = b.image
        love.graphics.draw(img, x, 320 - y, -b.body:getAngle(), b.w / img:getWidth(),
            b.h / img:getHeight(), img:getWidth() / 2, img:getHeight() / 2)
    end
end
