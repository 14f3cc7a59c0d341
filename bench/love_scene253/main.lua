-- bench/scene253.lvl written for LÖVE 11 (Lua and Box2D), as the yardstick of our whole frame: a floor,
-- two walls and 250 crates and balls in 10 rows of 25, drawn with our own images over the same
-- background, one present per frame, a fixed step of 0.02 s. Run through bench/compare-love: the
-- arguments are the data folder and the number of frames; it prints the mean milliseconds per frame
-- after the first 50 frames.
local data, frames = arg[2] or 'data', tonumber(arg[3] or '600')
local warmup = 50

local function image(name)
    local f = assert(io.open(data .. '/img/' .. name .. '.png', 'rb'))
    local bytes = f:read('*a')
    f:close()
    return love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(bytes, name .. '.png')))
end

local world, bodies, images = nil, {}, {}
local frame, started = 0, nil

-- Box2D works in metres; 32 pixels to the metre, y up as in our game.
local scale = 32

local function add(x, y, w, h, kind, texture, dynamic)
    local body = love.physics.newBody(world, x / scale, y / scale, dynamic and 'dynamic' or 'static')
    local shape
    if kind == 'ball' then
        shape = love.physics.newCircleShape(w / 2 / scale)
    else
        shape = love.physics.newRectangleShape(w / scale, h / scale)
    end
    love.physics.newFixture(body, shape, dynamic and 1 or 0)
    bodies[#bodies + 1] = { body = body, w = w, h = h, image = images[texture] }
end

function love.load()
    love.physics.setMeter(scale)
    world = love.physics.newWorld(0, -9.81, true)
    for _, name in ipairs({ 'bg_blueprint', 'ground', 'brick_tile', 'wood_crate', 'metal_ball' }) do
        images[name] = image(name)
    end
    add(240, 0, 1024, 64, 'box', 'ground', false)
    add(-8, 200, 16, 400, 'box', 'brick_tile', false)
    add(488, 200, 16, 400, 'box', 'brick_tile', false)
    for row = 0, 9 do
        for col = 0, 24 do
            local x, y = 24 + col * 18 + (row % 2) * 4, 60 + row * 20
            if (row + col) % 2 == 0 then
                add(x, y, 16, 16, 'box', 'wood_crate', true)
            else
                add(x, y, 16, 16, 'ball', 'metal_ball', true)
            end
        end
    end
end

-- LÖVE's own loop sleeps a millisecond every frame; ours does not, so neither does this one.
function love.run()
    love.load(arg)
    return function()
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
        love.graphics.draw(img, x * scale, 320 - y * scale, -b.body:getAngle(), b.w / img:getWidth(),
            b.h / img:getHeight(), img:getWidth() / 2, img:getHeight() / 2)
    end
    frame = frame + 1
    if frame == warmup then
        started = love.timer.getTime()
    elseif frame == warmup + frames then
        local ms = (love.timer.getTime() - started) * 1000 / frames
        print(string.format('love_ms_per_frame %.3f', ms))
        love.event.quit()
    end
end
